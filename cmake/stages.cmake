# The test command's stages as CTest tests (-DOSTREL_STAGES=ON, which
# tools/test-all.sh sets): the scripts in tools/ that build the engine for
# other systems, run it under emulators, browsers and front ends, fuzz it and
# package it, beside the GoogleTest programs of this build. One label a
# stage (ctest -L web runs the page's checks alone); the format and lint
# checks start first and every other stage after them; a clocked match
# never runs beside another, and the one at the tightest control runs
# alone, as the protocol tests do, which measure time budgets. Each stage passes or fails by its script's exit status.
#
# This build (a Release build) is the one the stages compare theirs with, so
# it is built before ctest runs.

# ostrel_stage(NAME LABELS <label>... TIMEOUT <s> [PROCESSORS <n>] [COST <s>]
#              [SERIAL] [CLOCKED] [LOCKS <resource>...] [FIXTURES_SETUP <f>]
#              [FIXTURES_REQUIRED <f>] [ENVIRONMENT <var=value>...]
#              COMMAND <command>...)
# One stage. A script's "skipped" (status 77, outside CI only) shows as
# skipped; PROCESSORS is its share of ctest -j, so that a few builds run at a
# time (each with OSTREL_JOBS jobs, by default one a core). COST, about the
# seconds it took on a busy 15-core machine, lets a fresh build folder (no
# timings of an earlier run yet) start the longest first; LOCKS names what
# it shares with other stages (a file), CLOCKED the clock.
get_filename_component(ostrel_stage_wrapper ${CMAKE_CURRENT_LIST_DIR}/../tools/with-scratch.sh ABSOLUTE)
function(ostrel_stage name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SERIAL;CLOCKED"
    "TIMEOUT;PROCESSORS;COST;FIXTURES_SETUP;FIXTURES_REQUIRED" "LABELS;LOCKS;ENVIRONMENT;COMMAND")
  if(NOT arg_PROCESSORS)
    set(arg_PROCESSORS 1)
  endif()
  # A temporary folder of its own, removed at the end: nothing left in /tmp.
  add_test(NAME ${name} COMMAND bash ${ostrel_stage_wrapper} ${arg_COMMAND}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set(environment OSTREL_BUILD=${CMAKE_BINARY_DIR} OSTREL_LINUX_BUILD=${CMAKE_BINARY_DIR} ${arg_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES LABELS "${arg_LABELS}" TIMEOUT ${arg_TIMEOUT}
    PROCESSORS ${arg_PROCESSORS} SKIP_RETURN_CODE 77 ENVIRONMENT "${environment}")
  if(arg_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
  if(arg_CLOCKED)
    list(APPEND arg_LOCKS clock)
  endif()
  if(arg_LOCKS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${arg_LOCKS}")
  endif()
  if(arg_COST)
    set_tests_properties(${name} PROPERTIES COST ${arg_COST})
  endif()
  foreach(kind SETUP REQUIRED)
    if(arg_FIXTURES_${kind})
      set_tests_properties(${name} PROPERTIES FIXTURES_${kind} ${arg_FIXTURES_${kind}})
    endif()
  endforeach()
  if(NOT "lint" IN_LIST arg_LABELS)
    # Seconds of format and lint checks before the minutes of the rest.
    set_tests_properties(${name} PROPERTIES DEPENDS "lint.clang-format;lint.javascript;lint.shellcheck")
  endif()
endfunction()

# A tiny project of stand-in stages (tools/test-harness.sh) takes the
# function alone.
if(OSTREL_STAGE_FUNCTION_ONLY)
  return()
endif()

option(OSTREL_STAGES "The test command's stages as CTest tests (tools/test-all.sh)" OFF)
if(NOT OSTREL_STAGES)
  return()
endif()
if(NOT OSTREL_BUILD_TESTS OR NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "OSTREL_STAGES=ON needs a native Release build with OSTREL_TESTS=ON")
endif()
set(OSTREL_ASAN_BUILD ${CMAKE_SOURCE_DIR}/build-asan CACHE PATH "The sanitizer build of the sanitize stage")

set(tools ${CMAKE_SOURCE_DIR}/tools)
set(sanitize bash ${tools}/test-sanitize.sh ${OSTREL_ASAN_BUILD})

ostrel_stage(lint.clang-format LABELS lint TIMEOUT 120 COMMAND bash ${tools}/lint.sh clang-format)
ostrel_stage(lint.javascript LABELS lint TIMEOUT 600 COMMAND bash ${tools}/lint.sh javascript)
ostrel_stage(lint.shellcheck LABELS lint TIMEOUT 120 COMMAND bash ${tools}/lint.sh shellcheck)
ostrel_stage(harness LABELS lint TIMEOUT 300 COMMAND bash ${tools}/test-harness.sh)

ostrel_stage(sanitize.build LABELS sanitize TIMEOUT 2400 COST 105 PROCESSORS 4 FIXTURES_SETUP asan
  COMMAND ${sanitize} build)
ostrel_stage(sanitize.tests LABELS sanitize TIMEOUT 2400 COST 10 PROCESSORS 4 FIXTURES_REQUIRED asan
  COMMAND ${sanitize} tests)
ostrel_stage(sanitize.protocol LABELS sanitize protocol TIMEOUT 2400 COST 100 SERIAL FIXTURES_REQUIRED asan
  COMMAND ${sanitize} protocol)

ostrel_stage(build LABELS build TIMEOUT 1200 COST 80 PROCESSORS 2 COMMAND bash ${tools}/test-build.sh)
ostrel_stage(blanks LABELS build match TIMEOUT 1200 COST 105 PROCESSORS 2 CLOCKED COMMAND bash ${tools}/test-blanks.sh)
ostrel_stage(arm LABELS arm TIMEOUT 3600 COST 385 PROCESSORS 2 COMMAND bash ${tools}/test-arm.sh)
ostrel_stage(windows LABELS windows TIMEOUT 3600 COST 195 PROCESSORS 2 CLOCKED
  COMMAND bash ${tools}/test-windows.sh)

# The web stage: one setup that builds the engine, the site and the npm
# package, one beside it that unpacks node 18, then each check on its own.
# The page's checks in chromium each serve the site on a free port to a
# browser of their own; the npm package is built again by its check under
# each node, in the one folder that web.unit loads it from; browser.mjs, the
# UCI conversations (a movetime kept), the levels in real games and the
# node-uci match play on the clock.
set(web bash ${tools}/test-web.sh)
ostrel_stage(web.setup LABELS web TIMEOUT 2400 PROCESSORS 4 COST 60 FIXTURES_SETUP web COMMAND ${web} setup)
ostrel_stage(web.node18 LABELS web TIMEOUT 1200 COST 40 FIXTURES_SETUP web-node18 COMMAND ${web} node18)
# web_check(NAME TIMEOUT <s> COST <s> [PROCESSORS <n>] [CLOCKED] [LOCKS ...]): one check.
function(web_check name)
  ostrel_stage(web.${name} LABELS web FIXTURES_REQUIRED web ${ARGN} COMMAND ${web} ${name})
  if(name MATCHES "^node18-")
    set_tests_properties(web.${name} PROPERTIES FIXTURES_REQUIRED "web;web-node18")
  endif()
endfunction()
web_check(bench TIMEOUT 900 COST 5)
web_check(node-uci TIMEOUT 600 COST 5 CLOCKED)
web_check(unit TIMEOUT 600 COST 5 LOCKS web-npm)
web_check(browser TIMEOUT 1200 COST 130 PROCESSORS 2 CLOCKED)
web_check(browser-false TIMEOUT 300 COST 2)
foreach(check hosting sw-update layout page4 learn chess960 levels)
  web_check(${check} TIMEOUT 900 COST 10)
endforeach()
web_check(page3 TIMEOUT 1200 COST 300)
web_check(editor TIMEOUT 900 COST 50)
web_check(package TIMEOUT 900 COST 75 LOCKS web-npm)
web_check(annotate TIMEOUT 1800 COST 430 PROCESSORS 2)
web_check(review-games TIMEOUT 1800 COST 475)
web_check(levels-play TIMEOUT 900 COST 30 CLOCKED)
web_check(uci-match TIMEOUT 900 COST 55 PROCESSORS 3 CLOCKED)
web_check(node18-node-uci TIMEOUT 600 COST 5 CLOCKED)
web_check(node18-package TIMEOUT 900 COST 50 LOCKS web-npm)
web_check(node18-annotate TIMEOUT 1800 COST 455 PROCESSORS 2)
web_check(node18-unit TIMEOUT 600 COST 7)
web_check(node18-lint TIMEOUT 600 COST 9)
ostrel_stage(fuzz LABELS fuzz TIMEOUT 1800 COST 80 PROCESSORS 3 COMMAND bash ${tools}/test-fuzz.sh)
ostrel_stage(install LABELS install TIMEOUT 1200 COST 12 PROCESSORS 2 COMMAND bash ${tools}/test-install.sh)
# Its tight control (10 moves in 3 s) leaves tens of milliseconds to spare:
# it runs alone, after the rest.
ostrel_stage(match.xboard LABELS match TIMEOUT 1200 COST 70 SERIAL
  COMMAND bash ${tools}/frontend-match.sh ${CMAKE_BINARY_DIR}/${OSTREL_PROGRAM})
ostrel_stage(match.chess960 LABELS match TIMEOUT 1200 COST 35 CLOCKED
  COMMAND bash ${tools}/frontend-match960.sh ${CMAKE_BINARY_DIR}/${OSTREL_PROGRAM})

# Profile-guided optimisation of the Release build: an instrumented copy of
# the engine plays the training games of tools/pgo-train during the build
# (a few seconds), and the engine is then compiled with the counts, which
# steer inlining, block order and register use along the paths the search
# takes. g++ (12 or later) and clang (with its profile runtime and
# llvm-profdata) can; elsewhere, and in builds that cannot run what they make
# (cross builds, the web) or should not be trained (sanitizers, fuzzing), the
# build goes on without a profile and says why. The Windows builds made with
# MinGW-w64 train under wine where it is installed (cmake/mingw-common.cmake
# names it as the build's emulator).
set(OSTREL_PGO AUTO CACHE STRING "Profile-guided Release build: ON, OFF, or AUTO (where the compiler can train one)")
set_property(CACHE OSTREL_PGO PROPERTY STRINGS AUTO ON OFF)

function(ostrel_pgo_why_not out)
  set(why "")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine OUTPUT_VARIABLE machine
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  # A Windows program made here runs under wine: it can play its games.
  set(under_wine OFF)
  if(WIN32 AND CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(under_wine ON)
  endif()
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    set(why "not a Release build")
  elseif((CMAKE_CROSSCOMPILING OR EMSCRIPTEN OR WIN32) AND NOT under_wine)
    set(why "a cross build cannot run its training games")
  elseif(NOT under_wine AND NOT machine MATCHES "^${CMAKE_HOST_SYSTEM_PROCESSOR}-")
    # A cross compiler named without a toolchain file (make CXX=...).
    set(why "the compiler makes programs for ${machine}, not for this ${CMAKE_HOST_SYSTEM_PROCESSOR}")
  elseif(OSTREL_SANITIZE OR OSTREL_FUZZ)
    set(why "a sanitizer or fuzzing build is not trained")
  elseif(CMAKE_BINARY_DIR MATCHES "['\"\\$]")
    # The training copy's profile paths go through a shell in quotes.
    set(why "the build folder's path holds a quote")
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 12)
      # Older g++ cannot find counts made in another build folder.
      set(why "g++ ${CMAKE_CXX_COMPILER_VERSION} lacks -fprofile-prefix-path (g++ 12 has it)")
    endif()
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    get_filename_component(clang_real ${CMAKE_CXX_COMPILER} REALPATH)
    get_filename_component(clang_dir ${clang_real} DIRECTORY)
    find_program(OSTREL_PGO_PROFDATA NAMES llvm-profdata HINTS ${clang_dir} NO_DEFAULT_PATH)
    if(NOT OSTREL_PGO_PROFDATA)
      set(why "no llvm-profdata beside ${clang_real}")
    else()
      set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/pgo-probe)
      file(WRITE ${probe}.cpp "int main() { return 0; }\n")
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -fprofile-instr-generate ${probe}.cpp -o ${probe}
        RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
      if(failed)
        set(why "clang has no profile runtime (Debian: apt-get install libclang-rt-dev)")
      endif()
    endif()
  else()
    set(why "${CMAKE_CXX_COMPILER_ID} is neither g++ nor clang")
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

if(OSTREL_PGO STREQUAL "OFF")
  return()
endif()
ostrel_pgo_why_not(why)
if(why)
  if(OSTREL_PGO STREQUAL "ON")
    message(FATAL_ERROR "Profile-guided build: ${why}")
  endif()
  message(STATUS "Profile-guided build: off, ${why}")
  return()
endif()
message(STATUS "Profile-guided build: on. The build first makes an instrumented engine in "
  "pgo/train and plays tools/pgo-train's games with it (a few seconds), then compiles the "
  "engine with the counts (OSTREL_PGO=OFF builds without)")

set(pgo_dir ${CMAKE_BINARY_DIR}/pgo)
set(train_dir ${pgo_dir}/train)
set(counts ${pgo_dir}/counts)
set(stamp ${pgo_dir}/trained.stamp)
# The instrumented copy is built as this one is, so that its counts fit.
set(flags "${CMAKE_CXX_FLAGS}")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # The counts are named by the objects' paths below the build folder, so
  # the engine finds the training copy's counts for its own objects.
  # Quoted: the flags reach the compiler through a shell, and a build
  # folder's path may hold blanks.
  set(train_flags "'-fprofile-generate=${counts}' -fprofile-update=single '-fprofile-prefix-path=${train_dir}'")
  set(use_flags -fprofile-use=${counts} -fprofile-prefix-path=${CMAKE_BINARY_DIR} -fprofile-correction
    -Wno-missing-profile)
  set(kind gcc)
else()
  set(train_flags "-fprofile-instr-generate")
  set(use_flags -fprofile-instr-use=${pgo_dir}/ostrel.profdata -Wno-profile-instr-unprofiled
    -Wno-profile-instr-out-of-date)
  set(kind clang)
endif()

get_target_property(core_sources ostrel_core SOURCES)
list(TRANSFORM core_sources PREPEND ${CMAKE_SOURCE_DIR}/)
add_custom_command(OUTPUT ${stamp}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DWORK_DIR=${pgo_dir}
    -DTRAIN_DIR=${train_dir} -DCOUNTS=${counts} -DKIND=${kind} -DCXX=${CMAKE_CXX_COMPILER}
    -DTOOLCHAIN=${CMAKE_TOOLCHAIN_FILE} -DPROGRAM=${OSTREL_PROGRAM}${CMAKE_EXECUTABLE_SUFFIX}
    "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
    "-DFLAGS=${flags} ${train_flags}" -DARCH=${OSTREL_ARCH} -DPIE=${OSTREL_PIE} -DLTO=${OSTREL_LTO}
    -DPROFDATA=${OSTREL_PGO_PROFDATA} -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/pgo-train.cmake
  DEPENDS ${core_sources} ${CMAKE_SOURCE_DIR}/src/ostrel.h ${CMAKE_SOURCE_DIR}/tools/pgo-train
    ${CMAKE_SOURCE_DIR}/cmake/pgo-train.cmake ${CMAKE_SOURCE_DIR}/CMakeLists.txt
  COMMENT "Profile-guided build: training an instrumented engine (tools/pgo-train)"
  VERBATIM)
add_custom_target(ostrel_pgo_training DEPENDS ${stamp})
add_dependencies(ostrel_core ostrel_pgo_training)
foreach(target ostrel_core ${OSTREL_PROGRAM})
  get_target_property(sources ${target} SOURCES)
  set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS ${stamp})
  target_compile_options(${target} PRIVATE ${use_flags})
endforeach()
if(kind STREQUAL "gcc")
  # With link-time optimisation the code is made at the link: it reads the
  # counts too.
  target_link_options(${OSTREL_PROGRAM} PRIVATE ${use_flags})
endif()

# Finds the host clang that emscripten compiles with, its llvm-profdata and
# its profile runtime; then trains the profile at build time and has every
# object of the web build use it.
find_program(OSTREL_HOST_CLANG NAMES clang++ clang++-14 DOC "the host clang++ for the web build's training run")
set(why "")
if(NOT OSTREL_HOST_CLANG)
  set(why "no host clang++")
else()
  get_filename_component(clang_real ${OSTREL_HOST_CLANG} REALPATH)
  get_filename_component(clang_dir ${clang_real} DIRECTORY)
  find_program(OSTREL_PROFDATA NAMES llvm-profdata HINTS ${clang_dir} NO_DEFAULT_PATH)
  if(NOT OSTREL_PROFDATA)
    set(why "no llvm-profdata beside ${clang_real}")
  else()
    # The profile runtime: link a one-line program with counters.
    set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/pgo-probe)
    file(WRITE ${probe}.cpp "int main() { return 0; }\n")
    execute_process(COMMAND ${OSTREL_HOST_CLANG} -fprofile-instr-generate ${probe}.cpp -o ${probe}
      RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    if(failed)
      set(why "${OSTREL_HOST_CLANG} has no profile runtime (Debian: apt-get install libclang-rt-dev)")
    endif()
  endif()
endif()

if(why)
  if(OSTREL_WEB_PGO STREQUAL "ON")
    message(FATAL_ERROR "Profile-guided web build: ${why}")
  endif()
  message(STATUS "Profile-guided web build: off, ${why}")
  return()
endif()
message(STATUS "Profile-guided web build: trained with ${OSTREL_HOST_CLANG}")

set(profile ${CMAKE_BINARY_DIR}/ostrel.profdata)
get_target_property(core_sources ostrel_core SOURCES)
list(TRANSFORM core_sources PREPEND ${CMAKE_SOURCE_DIR}/)
add_custom_command(OUTPUT ${profile}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DWORK_DIR=${CMAKE_BINARY_DIR}/profile
    -DCLANG=${OSTREL_HOST_CLANG} -DPROFDATA=${OSTREL_PROFDATA} -DOUTPUT=${profile}
    -P ${CMAKE_SOURCE_DIR}/cmake/web-profile.cmake
  DEPENDS ${core_sources} ${CMAKE_SOURCE_DIR}/src/ostrel.h ${CMAKE_SOURCE_DIR}/src/platform/linux.cpp
    ${CMAKE_SOURCE_DIR}/tools/pgo-train ${CMAKE_SOURCE_DIR}/cmake/web-profile.cmake
  COMMENT "Training the web build's profile on a native build"
  VERBATIM)
add_custom_target(ostrel_web_profile DEPENDS ${profile})
add_dependencies(ostrel_core ostrel_web_profile)
foreach(target ostrel_core ${OSTREL_PROGRAM})
  get_target_property(sources ${target} SOURCES)
  set_property(SOURCE ${sources} APPEND PROPERTY OBJECT_DEPENDS ${profile})
  # Files the training never enters have no counts, and the platform files
  # differ between the two builds: neither is a fault.
  target_compile_options(${target} PRIVATE -fprofile-instr-use=${profile}
    -Wno-profile-instr-unprofiled -Wno-profile-instr-out-of-date)
endforeach()

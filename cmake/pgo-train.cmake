# The training run of the profile-guided build (cmake -P): builds the
# instrumented engine, plays tools/pgo-train's games with it and leaves the
# counts for the real build. Counts of an earlier training are removed first:
# they would be added to the new ones, and they describe older sources.
# Inputs: SOURCE_DIR, WORK_DIR, TRAIN_DIR, COUNTS, KIND (gcc or clang), CXX,
# FLAGS, ARCH, PIE, LTO, PROFDATA (clang), STAMP; for a Windows build
# TOOLCHAIN (its toolchain file), PROGRAM (the program's file name) and
# EMULATOR (wine, which plays the games).
file(REMOVE_RECURSE ${COUNTS})
file(REMOVE ${STAMP} ${WORK_DIR}/ostrel.profdata)
file(MAKE_DIRECTORY ${COUNTS})
if(NOT PROGRAM)
  set(PROGRAM ostrel)
endif()
set(toolchain_arg "")
if(TOOLCHAIN)
  set(toolchain_arg -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${TRAIN_DIR} ${toolchain_arg}
  -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release -DOSTREL_TESTS=OFF -DOSTREL_PGO=OFF
  -DOSTREL_WEB_PGO=OFF -DOSTREL_ARCH=${ARCH} -DOSTREL_PIE=${PIE} -DOSTREL_LTO=${LTO}
  -DCMAKE_CXX_FLAGS=${FLAGS} -DCMAKE_EXE_LINKER_FLAGS=${FLAGS}
  OUTPUT_FILE ${WORK_DIR}/train-configure.log ERROR_FILE ${WORK_DIR}/train-configure.log
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the training build's configure failed: see ${WORK_DIR}/train-configure.log")
endif()
string(REGEX REPLACE "\\.exe$" "" target ${PROGRAM})
execute_process(COMMAND ${CMAKE_COMMAND} --build ${TRAIN_DIR} --target ${target}
  OUTPUT_FILE ${WORK_DIR}/train-build.log ERROR_FILE ${WORK_DIR}/train-build.log
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the training build failed: see ${WORK_DIR}/train-build.log")
endif()
# A fresh run's counts only (the build itself runs nothing, but be sure).
file(REMOVE_RECURSE ${COUNTS})
file(MAKE_DIRECTORY ${COUNTS})
# tools/pgo-train runs one program: under an emulator, a script that starts
# the engine in it. Wine's own messages would only crowd the log.
set(engine ${TRAIN_DIR}/${PROGRAM})
if(EMULATOR)
  set(engine ${WORK_DIR}/train-engine)
  set(line "exec")
  foreach(word ${EMULATOR} ${TRAIN_DIR}/${PROGRAM})
    string(APPEND line " '${word}'")
  endforeach()
  file(WRITE ${engine} "#!/bin/sh\nWINEDEBUG=-all\nexport WINEDEBUG\n${line}\n")
  execute_process(COMMAND chmod 755 ${engine})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env LLVM_PROFILE_FILE=${COUNTS}/ostrel-%p.profraw
  bash ${SOURCE_DIR}/tools/pgo-train ${engine}
  OUTPUT_FILE ${WORK_DIR}/training.log ERROR_FILE ${WORK_DIR}/training.log RESULT_VARIABLE failed)
if(failed AND EMULATOR)
  # A wine that cannot start (no prefix it may make, say) must not stop the
  # build: without counts the engine is compiled as an untrained one.
  file(REMOVE_RECURSE ${COUNTS})
  message(WARNING "the training run under ${EMULATOR} failed (see ${WORK_DIR}/training.log): "
    "building without a profile")
elseif(failed)
  message(FATAL_ERROR "the training run failed: see ${WORK_DIR}/training.log")
endif()
if(KIND STREQUAL "clang")
  file(GLOB raw ${COUNTS}/*.profraw)
  execute_process(COMMAND ${PROFDATA} merge -o ${WORK_DIR}/ostrel.profdata ${raw} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "merging the training counts failed")
  endif()
endif()
file(TOUCH ${STAMP})

# The training run of the profile-guided build (cmake -P): builds the
# instrumented engine, plays tools/pgo-train's games with it and leaves the
# counts for the real build. Counts of an earlier training are removed first:
# they would be added to the new ones, and they describe older sources.
# Inputs: SOURCE_DIR, WORK_DIR, TRAIN_DIR, COUNTS, KIND (gcc or clang), CXX,
# FLAGS, ARCH, PIE, LTO, PROFDATA (clang), STAMP.
file(REMOVE_RECURSE ${COUNTS})
file(REMOVE ${STAMP} ${WORK_DIR}/ostrel.profdata)
file(MAKE_DIRECTORY ${COUNTS})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${TRAIN_DIR}
  -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release -DOSTREL_TESTS=OFF -DOSTREL_PGO=OFF
  -DOSTREL_WEB_PGO=OFF -DOSTREL_ARCH=${ARCH} -DOSTREL_PIE=${PIE} -DOSTREL_LTO=${LTO}
  -DCMAKE_CXX_FLAGS=${FLAGS} -DCMAKE_EXE_LINKER_FLAGS=${FLAGS}
  OUTPUT_FILE ${WORK_DIR}/train-configure.log ERROR_FILE ${WORK_DIR}/train-configure.log
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the training build's configure failed: see ${WORK_DIR}/train-configure.log")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${TRAIN_DIR} --target ostrel
  OUTPUT_FILE ${WORK_DIR}/train-build.log ERROR_FILE ${WORK_DIR}/train-build.log
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the training build failed: see ${WORK_DIR}/train-build.log")
endif()
# A fresh run's counts only (the build itself runs nothing, but be sure).
file(REMOVE_RECURSE ${COUNTS})
file(MAKE_DIRECTORY ${COUNTS})
execute_process(COMMAND ${CMAKE_COMMAND} -E env LLVM_PROFILE_FILE=${COUNTS}/ostrel-%p.profraw
  bash ${SOURCE_DIR}/tools/pgo-train ${TRAIN_DIR}/ostrel
  OUTPUT_FILE ${WORK_DIR}/training.log ERROR_FILE ${WORK_DIR}/training.log RESULT_VARIABLE failed)
if(failed)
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

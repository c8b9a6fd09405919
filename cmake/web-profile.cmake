# The web build's training run (cmake -P): the same sources built natively by
# the clang that emscripten uses, with counters, play the training games of
# tools/pgo-train; the merged counts then guide the WebAssembly build's
# inlining, block order and register use along the paths the search takes.
# The counters sit on the source, not on the machine code, so a native run
# describes the WebAssembly build too.
# Inputs: SOURCE_DIR, WORK_DIR, CLANG, PROFDATA, OUTPUT.
set(native ${WORK_DIR}/native)
file(REMOVE_RECURSE ${WORK_DIR}/raw)
file(MAKE_DIRECTORY ${WORK_DIR})
# A native configure must not see the web build's toolchain.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=CMAKE_TOOLCHAIN_FILE --unset=CXX --unset=CC
  ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${native} -DCMAKE_CXX_COMPILER=${CLANG}
  -DCMAKE_BUILD_TYPE=Release -DOSTREL_TESTS=OFF -DOSTREL_LTO=OFF -DOSTREL_PGO=OFF
  -DCMAKE_CXX_FLAGS=-fprofile-instr-generate -DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate
  OUTPUT_FILE ${WORK_DIR}/configure.log ERROR_FILE ${WORK_DIR}/configure.log RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the training build's configure failed: see ${WORK_DIR}/configure.log")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${native} --target ostrel
  OUTPUT_FILE ${WORK_DIR}/build.log ERROR_FILE ${WORK_DIR}/build.log RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the training build failed: see ${WORK_DIR}/build.log")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env LLVM_PROFILE_FILE=${WORK_DIR}/raw/ostrel-%p.profraw
  bash ${SOURCE_DIR}/tools/pgo-train ${native}/ostrel
  OUTPUT_FILE ${WORK_DIR}/training.log ERROR_FILE ${WORK_DIR}/training.log RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the training run failed: see ${WORK_DIR}/training.log")
endif()
file(GLOB raw ${WORK_DIR}/raw/*.profraw)
execute_process(COMMAND ${PROFDATA} merge -o ${OUTPUT} ${raw} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "merging the training counts failed")
endif()

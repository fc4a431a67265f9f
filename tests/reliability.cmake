# Reliability tests: the fuzz targets replayed over their seed corpora and
# regression inputs (the fuzzing itself runs in its own clang build, see
# tests/fuzz/run), and the memory, interruption, resource and memcheck tests of
# tests/reliability/.
find_package(Threads REQUIRED)

set(TESQ_FUZZ_DIR ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
foreach(target project algebra_file vectorlist_file conlist_file arguments)
  add_executable(fuzz_replay_${target} ${TESQ_FUZZ_DIR}/${target}_fuzzer.cpp
                 ${TESQ_FUZZ_DIR}/fuzz_support.cpp ${TESQ_FUZZ_DIR}/replay_main.cpp)
  target_include_directories(fuzz_replay_${target} PRIVATE ${TESQ_FUZZ_DIR})
  target_link_libraries(fuzz_replay_${target} PRIVATE tesq_core Threads::Threads)
  add_test(NAME fuzz.replay_${target}
           COMMAND fuzz_replay_${target} ${TESQ_FUZZ_DIR}/corpus/${target}
                   ${TESQ_FUZZ_DIR}/regressions/${target})
  set_tests_properties(fuzz.replay_${target} PROPERTIES TIMEOUT 300)
  # Inputs that show a fault in a module still being written; they run once the
  # fault is mended and the input moved up a folder.
  if(EXISTS ${TESQ_FUZZ_DIR}/regressions/${target}/disabled)
    add_test(NAME fuzz.disabled_${target}
             COMMAND fuzz_replay_${target} ${TESQ_FUZZ_DIR}/regressions/${target}/disabled)
    set_tests_properties(fuzz.disabled_${target} PROPERTIES DISABLED TRUE)
  endif()
endforeach()

if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/reliability/CMakeLists.txt)
  add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/reliability ${CMAKE_CURRENT_BINARY_DIR}/reliability)
endif()

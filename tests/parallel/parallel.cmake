# Tests of the work shared out among threads: every end-to-end case at 1, 2 and 8
# threads, and a project of large closures at several thread counts and twenty times
# at 8 threads, and the labelling of two lattices likewise. Included from tests/CMakeLists.txt.
#
# The large closures take about two minutes in a Release build on a busy 15-core
# machine, but one run of them alone takes half a minute under the sanitizers, so
# the time limit there is wide enough for all 23 runs on a heavily loaded machine.
if(TESQ_SANITIZE)
  set(TESQ_PARALLEL_TIMEOUT 3600)
else()
  set(TESQ_PARALLEL_TIMEOUT 900)
endif()
add_test(NAME parallel.e2e_at_1_2_8_threads
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e_threads.sh $<TARGET_FILE:tesq> ${CMAKE_CURRENT_LIST_DIR}/..)
set_tests_properties(parallel.e2e_at_1_2_8_threads PROPERTIES TIMEOUT ${TESQ_PARALLEL_TIMEOUT})
add_test(NAME parallel.large_closures
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/large_closure.sh $<TARGET_FILE:tesq>)
set_tests_properties(parallel.large_closures PROPERTIES TIMEOUT ${TESQ_PARALLEL_TIMEOUT})
add_test(NAME parallel.labelling
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/label_stress.sh $<TARGET_FILE:tesq>)
set_tests_properties(parallel.labelling PROPERTIES TIMEOUT ${TESQ_PARALLEL_TIMEOUT})

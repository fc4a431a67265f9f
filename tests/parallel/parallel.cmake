# Tests of the work shared out among threads: every end-to-end case at 1, 2 and 8
# threads, and a project of large closures at several thread counts and twenty times
# at 8 threads, and the labelling of two lattices likewise. Included from tests/CMakeLists.txt.
add_test(NAME parallel.e2e_at_1_2_8_threads
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e_threads.sh $<TARGET_FILE:tesq> ${CMAKE_CURRENT_LIST_DIR}/..)
set_tests_properties(parallel.e2e_at_1_2_8_threads PROPERTIES TIMEOUT 900)
add_test(NAME parallel.large_closures
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/large_closure.sh $<TARGET_FILE:tesq>)
set_tests_properties(parallel.large_closures PROPERTIES TIMEOUT 900)
add_test(NAME parallel.labelling
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/label_stress.sh $<TARGET_FILE:tesq>)
set_tests_properties(parallel.labelling PROPERTIES TIMEOUT 900)

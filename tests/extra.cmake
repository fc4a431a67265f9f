# Tests that need more than one run of the program or a terminal, so they do not fit
# the one-run case folders of tests/e2e.
add_test(NAME run.console_on_terminal
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run/shell/console_on_terminal.sh $<TARGET_FILE:tesq>)
set_tests_properties(run.console_on_terminal PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
add_test(NAME run.two_runs_of_one_project
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run/shell/two_runs.sh $<TARGET_FILE:tesq>)
# Every project of examples/ from a clean copy, with the result lines that it and
# docs/guide.md quote (tesq-convert too, for the example that starts from a .ua file).
add_test(NAME examples.run
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/examples/run_examples.sh $<TARGET_FILE:tesq>
                 ${CMAKE_BINARY_DIR}/tools/convert/tesq-convert ${CMAKE_BINARY_DIR}/tools/draw/tesq-draw
                 ${CMAKE_SOURCE_DIR})
set_tests_properties(examples.run PROPERTIES LABELS quick TIMEOUT 300)
# Faults a hostile or unlucky user meets: signals, a closed pipe, a file-size
# limit, a full device, links and names an output may not take, a second run.
foreach(script signals second_run write_errors output_names)
  add_test(NAME run.${script}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run/shell/${script}.sh $<TARGET_FILE:tesq>)
  set_tests_properties(run.${script} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endforeach()

# Golden command-line cases of the programs: tests/cli/<program>/<case>/ in
# the case format of tests/e2e (cmd, in/, expected/), run by tests/run_case.sh. Their
# expected texts name the version and the installed guide, which depend on the
# configuration, so every file of a case is copied into the build folder with
# @PROJECT_VERSION@, @TESQ_GUIDE_PATH@ (and any other variable of the caller, such as
# tesq-batch's @TESQ_BATCH_GUIDE_PATH@) filled in.

# tesq_cli_cases(<program target>): registers the cases of tests/cli/<program>/ as
# cli.<program>/<case>.
function(tesq_cli_cases program)
  set(cases_dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  file(GLOB cmds CONFIGURE_DEPENDS ${cases_dir}/${program}/*/cmd)
  foreach(cmd ${cmds})
    get_filename_component(source ${cmd} DIRECTORY)
    get_filename_component(name ${source} NAME)
    set(case ${CMAKE_BINARY_DIR}/tests/cli/${program}/${name})
    file(REMOVE_RECURSE ${case})
    file(GLOB_RECURSE files RELATIVE ${source} CONFIGURE_DEPENDS ${source}/*)
    foreach(file ${files})
      configure_file(${source}/${file} ${case}/${file} @ONLY)
    endforeach()
    add_test(NAME cli.${program}/${name}
             COMMAND ${cases_dir}/../run_case.sh $<TARGET_FILE:${program}> ${case})
    set_tests_properties(cli.${program}/${name} PROPERTIES LABELS quick)
  endforeach()
endfunction()

# CTest labels: every test is `quick` or `slow`. Slow tests take more than about two
# seconds in a Release build, or are stress runs or runs over the whole research
# collection; `ctest -L quick` leaves them out.

# tesq_label_tests(<slow regex> [<GoogleTest targets>...]): labels the tests of the
# current directory: those added with add_test now, and those that
# gtest_discover_tests finds in the targets when ctest reads the directory (their
# names are known only after the build). A test whose name matches the regex is
# slow, every other one quick; a test that has a label already keeps it. Call it
# after the directory's last gtest_discover_tests.
function(tesq_label_tests slow)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} LABELS labels)
    if(labels)
      continue()
    endif()
    if(test MATCHES "${slow}")
      set_tests_properties(${test} PROPERTIES LABELS slow)
    else()
      set_tests_properties(${test} PROPERTIES LABELS quick)
    endif()
  endforeach()
  if(ARGN)
    set(lists)
    foreach(target IN LISTS ARGN)
      string(APPEND lists " \${${target}_TESTS}")
    endforeach()
    set(script ${CMAKE_CURRENT_BINARY_DIR}/tesq_test_labels.cmake)
    file(WRITE ${script}
         "# Labels of the discovered GoogleTest cases (written by tests/labels.cmake).\n"
         "foreach(test IN ITEMS${lists})\n"
         "  if(test MATCHES [==[${slow}]==])\n"
         "    set_tests_properties(\${test} PROPERTIES LABELS slow)\n"
         "  else()\n"
         "    set_tests_properties(\${test} PROPERTIES LABELS quick)\n"
         "  endif()\n"
         "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
endfunction()

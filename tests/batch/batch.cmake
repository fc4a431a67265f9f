# Tests of tesq-batch: unit tests of its pieces, and command-line runs of the
# whole tool against tesq (tests/batch/*.sh, each given the two programs).
find_package(GTest REQUIRED)
include(GoogleTest)
file(GLOB batch_unit_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/batch/*_test.cpp)
add_executable(unit_batch ${batch_unit_tests})
target_link_libraries(unit_batch PRIVATE tesq_batch_lib GTest::gtest GTest::gtest_main)
gtest_discover_tests(unit_batch TEST_PREFIX "batch." DISCOVERY_TIMEOUT 60)

if(MPI_CXX_FOUND)
  set(batch_mpi_built yes)
else()
  set(batch_mpi_built no)
endif()
if(TARGET tesq-convert)
  set(batch_convert $<TARGET_FILE:tesq-convert>)
else()
  set(batch_convert none)
endif()
file(GLOB batch_cli_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/batch/*.sh)
foreach(script ${batch_cli_tests})
  get_filename_component(name ${script} NAME_WE)
  if(name STREQUAL "lib")
    continue()
  endif()
  add_test(NAME batch.cli.${name}
           COMMAND bash ${script} $<TARGET_FILE:tesq-batch> $<TARGET_FILE:tesq>
                   ${CMAKE_SOURCE_DIR}/tests/batch ${batch_mpi_built} ${batch_convert})
  set_tests_properties(batch.cli.${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endforeach()

# Golden cases of --help and --version (tests/cli/tesq-batch/).
tesq_cli_cases(tesq-batch)

# The MPI run starts four ranks and is the one slow test of the tool.
if(COMMAND tesq_label_tests)
  tesq_label_tests("batch\\.cli\\.mpi" unit_batch)
endif()

# catorder_arranger(NAME SORT <sources> TESTS <sources>): a program's sort as a library, which
# the tests link; the program as that library plus NAME/main.cc; and one unit test executable
# for each test source.
function(catorder_arranger name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SORT;TESTS")
  add_library(${name}_sort STATIC ${arg_SORT})
  target_link_libraries(${name}_sort PUBLIC core PRIVATE catorder_warnings)

  add_executable(${name} main.cc)
  target_link_libraries(${name} PRIVATE ${name}_sort catorder_warnings)

  if(BUILD_TESTING)
    foreach(source ${arg_TESTS})
      get_filename_component(test ${source} NAME_WE)
      add_executable(${test} ${source})
      target_link_libraries(${test} PRIVATE ${name}_sort test_support catorder_warnings
                            GTest::gtest_main)
      gtest_discover_tests(${test} DISCOVERY_MODE PRE_TEST)
    endforeach()
  endif()
endfunction()

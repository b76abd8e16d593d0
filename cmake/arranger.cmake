# catorder_arranger(NAME SORT <sources> TEST <source>): a program's sort as a library, which the
# tests link; the program as that library plus NAME/main.cc; and the sort's unit test.
function(catorder_arranger name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST" "SORT")
  add_library(${name}_sort STATIC ${arg_SORT})
  target_link_libraries(${name}_sort PUBLIC core PRIVATE catorder_warnings)

  add_executable(${name} main.cc)
  target_link_libraries(${name} PRIVATE ${name}_sort catorder_warnings)

  if(BUILD_TESTING)
    get_filename_component(test ${arg_TEST} NAME_WE)
    add_executable(${test} ${arg_TEST})
    target_link_libraries(${test} PRIVATE ${name}_sort test_support catorder_warnings
                          GTest::gtest_main)
    gtest_discover_tests(${test} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()

# qb_module(NAME name SOURCES ... DEPS ...): a static library of portable core code.
function(qb_module)
  cmake_parse_arguments(M "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_library(qb_${M_NAME} STATIC ${M_SOURCES})
  target_include_directories(qb_${M_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(qb_${M_NAME} PUBLIC ${M_DEPS})
endfunction()

# qb_test(NAME name SOURCES ... DEPS ...): one GoogleTest executable, registered with CTest.
function(qb_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;DEPS" ${ARGN})
  if(NOT QUILLBANK_TESTS)
    return()
  endif()
  add_executable(${T_NAME}_test ${T_SOURCES})
  target_link_libraries(${T_NAME}_test PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${T_NAME}_test PRIVATE ${PROJECT_SOURCE_DIR})
  gtest_discover_tests(${T_NAME}_test DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# arap_add_test(NAME name SOURCES a.cpp b.cpp [LIBS extra...])
# One GoogleTest executable per call; its tests run under CTest on the
# offscreen platform, each test in a process of its own.
function(arap_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE arap_test_support ${T_LIBS})
  arap_warnings(${T_NAME})
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

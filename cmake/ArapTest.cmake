# arap_add_test(NAME name SOURCES a.cpp b.cpp [ENGINE] [LIBS extra...])
# One GoogleTest executable per call; its tests run under CTest on the
# offscreen platform, each test in a process of its own.
# ENGINE: the program links the whole of arap_engine and no window code, so
# an engine object that needs Qt Gui, Widgets or a window fails its link.
function(arap_add_test)
  cmake_parse_arguments(T "ENGINE" "NAME" "SOURCES;LIBS" ${ARGN})
  if(T_ENGINE)
    add_executable(${T_NAME} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/EngineMain.cpp)
    target_link_libraries(${T_NAME} PRIVATE arap_test_database ${T_LIBS})
    target_link_options(${T_NAME} PRIVATE
      "SHELL:-Wl,--whole-archive $<TARGET_FILE:arap_engine> -Wl,--no-whole-archive")
  else()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE arap_test_support ${T_LIBS})
  endif()
  arap_warnings(${T_NAME})
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

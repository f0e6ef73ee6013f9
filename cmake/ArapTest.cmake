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
  if(NOT T_NAME MATCHES "_windows$" AND NOT T_NAME MATCHES "^test_platform_(modal|ui|print|host)$")
    arap_sanitize(${T_NAME})
  endif()
  if(NOT T_ENGINE)
    # The shared header holds window headers an engine-only program lacks.
    arap_precompile_like(${T_NAME} arap_test_pch)
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  set_property(GLOBAL APPEND PROPERTY ARAP_TEST_TARGETS ${T_NAME})
endfunction()

# arap_finish_tests(): after every arap_add_test of the folder. Every test
# of a run shares the run's migrated SQLite templates (the run's first step
# empties their folder) and hashes passwords at the least cost. The
# settings are applied once the tests are discovered, since discovery
# cannot carry several variables in one test's environment.
function(arap_finish_tests)
  set(templates ${CMAKE_BINARY_DIR}/test-templates)
  add_test(NAME arap_test_templates_reset COMMAND ${CMAKE_COMMAND} -E rm -rf ${templates})
  set_tests_properties(arap_test_templates_reset PROPERTIES FIXTURES_SETUP arap_test_templates)
  get_property(targets GLOBAL PROPERTY ARAP_TEST_TARGETS)
  set(script "")
  foreach(target IN LISTS targets)
    string(APPEND script "foreach(t IN LISTS ${target}_TESTS)\n"
      "  set_tests_properties(\"\${t}\" PROPERTIES FIXTURES_REQUIRED arap_test_templates ENVIRONMENT "
      "\"QT_QPA_PLATFORM=offscreen;ARAP_TEST_HASH_COST=minimum;ARAP_TEST_TEMPLATE_DIR=${templates}\")\n"
      "endforeach()\n")
  endforeach()
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/arap_test_settings.cmake "${script}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/arap_test_settings.cmake)
endfunction()

# Cases of one suite run together in a process, up to this many: enough to
# spread the start of a program over several cases, few enough that the
# groups of a long suite run side by side.
# A program may set ARAP_TEST_GROUP_SIZE_<program> (and
# ARAP_TEST_CASE_COST_<program>, how many ordinary cases one of its cases
# weighs, so that CTest starts its groups first) before its arap_add_test.
set(ARAP_TEST_GROUP_SIZE 6)
set(ARAP_TEST_TEMPLATES ${CMAKE_BINARY_DIR}/test-templates)

# arap_add_test(NAME name SOURCES a.cpp b.cpp [ENGINE] [LIBS extra...])
# One GoogleTest executable per call; its tests run under CTest on the
# offscreen platform, in groups of up to ARAP_TEST_GROUP_SIZE cases of one
# suite per process (see ArapTestGroups.cmake).
# ENGINE: the program links the whole of arap_engine and no window code, so
# an engine object that needs Qt Gui, Widgets or a window fails its link.
function(arap_add_test)
  cmake_parse_arguments(T "ENGINE" "NAME" "SOURCES;LIBS" ${ARGN})
  if(T_ENGINE)
    add_executable(${T_NAME} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/EngineMain.cpp)
    target_link_libraries(${T_NAME} PRIVATE arap_test_database ${T_LIBS})
    # A shared engine was linked whole, without window libraries, already.
    if(NOT ARAP_SHARED_LIBS)
      target_link_options(${T_NAME} PRIVATE
        "SHELL:-Wl,--whole-archive $<TARGET_FILE:arap_engine> -Wl,--no-whole-archive")
    endif()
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
  # The groups are listed once the program is linked; CTest reads the list
  # when it starts.
  set(groups ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_groups.cmake)
  set(group_size ${ARAP_TEST_GROUP_SIZE})
  if(DEFINED ARAP_TEST_GROUP_SIZE_${T_NAME})
    set(group_size ${ARAP_TEST_GROUP_SIZE_${T_NAME}})
  endif()
  set(case_cost 1)
  if(DEFINED ARAP_TEST_CASE_COST_${T_NAME})
    set(case_cost ${ARAP_TEST_CASE_COST_${T_NAME}})
  endif()
  add_custom_command(TARGET ${T_NAME} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${T_NAME}> -DOUT=${groups}
            -DGROUP_SIZE=${group_size} -DCASE_COST=${case_cost} -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}
            -DTEMPLATES=${ARAP_TEST_TEMPLATES} -DFIXTURE=arap_test_templates
            -P ${PROJECT_SOURCE_DIR}/cmake/ArapTestGroups.cmake
    BYPRODUCTS ${groups}
    VERBATIM)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_include.cmake)
  file(WRITE ${include}
    "if(EXISTS \"${groups}\")\n  include(\"${groups}\")\nelse()\n"
    "  add_test(${T_NAME}_NOT_BUILT ${T_NAME}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# arap_finish_tests(): after every arap_add_test of the folder. Every test
# of a run shares the run's migrated SQLite templates; the run's first step
# empties their folder.
function(arap_finish_tests)
  add_test(NAME arap_test_templates_reset COMMAND ${CMAKE_COMMAND} -E rm -rf ${ARAP_TEST_TEMPLATES})
  set_tests_properties(arap_test_templates_reset PROPERTIES FIXTURES_SETUP arap_test_templates)
endfunction()

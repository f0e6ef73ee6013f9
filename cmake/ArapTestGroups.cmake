# Script mode, run after each test program is linked: lists the program's
# GoogleTest cases and writes the CTest file that runs them in groups, up to
# GROUP_SIZE cases of one test suite per process. A process per case paid
# the program start, the window system and the server connections of the
# test database over again for every case, which cost more than most cases.
#
#   cmake -DPROGRAM=exe -DOUT=file -DGROUP_SIZE=n -DCASE_COST=n -DWORKDIR=dir
#         -DTEMPLATES=dir -DFIXTURE=name -P ArapTestGroups.cmake
#
# Every group runs on the offscreen platform, hashes passwords at the least
# cost and shares the run's templates (TEMPLATES, emptied by FIXTURE).
#
# Groups are named Suite.1of3, Suite.2of3 … (Suite.all when one group holds
# the whole suite); a case runs alone with the program's --gtest_filter.

foreach(var PROGRAM OUT GROUP_SIZE CASE_COST WORKDIR TEMPLATES FIXTURE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ArapTestGroups: ${var} is not set")
  endif()
endforeach()

set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}"
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ArapTestGroups: ${PROGRAM} --gtest_list_tests failed (${rc}):\n${errors}")
endif()

# Suite lines end with a dot and start in the first column; case lines are
# indented and may carry a comment ("  Case/0  # GetParam() = …").
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.$")
    set(suite ${CMAKE_MATCH_1})
    list(APPEND suites ${suite})
    string(MAKE_C_IDENTIFIER "${suite}" key)
    set(cases_${key})
  elseif(DEFINED suite AND line MATCHES "^  ([A-Za-z_][A-Za-z0-9_/]*)")
    list(APPEND cases_${key} ${CMAKE_MATCH_1})
  endif()
endforeach()

set(env_text "QT_QPA_PLATFORM=offscreen;ARAP_TEST_HASH_COST=minimum;ARAP_TEST_TEMPLATE_DIR=${TEMPLATES}")
set(text "# Written by ArapTestGroups.cmake from ${PROGRAM}; do not edit.\n")
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" key)
  list(LENGTH cases_${key} count)
  if(count EQUAL 0)
    continue()
  endif()
  math(EXPR groups "(${count} + ${GROUP_SIZE} - 1) / ${GROUP_SIZE}")
  # Cases spread evenly over the groups: 13 cases in groups of at most 6
  # give 5, 4, 4 rather than 6, 6, 1.
  math(EXPR base "${count} / ${groups}")
  math(EXPR extra "${count} % ${groups}")
  set(index 0)
  foreach(g RANGE 1 ${groups})
    set(size ${base})
    if(g LESS_EQUAL extra)
      math(EXPR size "${size} + 1")
    endif()
    set(filter)
    foreach(i RANGE 1 ${size})
      list(GET cases_${key} ${index} case)
      list(APPEND filter "${suite}.${case}")
      math(EXPR index "${index} + 1")
    endforeach()
    list(JOIN filter ":" filter)
    math(EXPR cost "${size} * ${CASE_COST}")
    if(groups EQUAL 1)
      set(name "${suite}.all")
    else()
      set(name "${suite}.${g}of${groups}")
    endif()
    string(APPEND text
      "add_test([=[${name}]=] [=[${PROGRAM}]=] [=[--gtest_filter=${filter}]=])\n"
      "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKDIR}]=] TIMEOUT 600 COST ${cost}"
      " ENVIRONMENT [=[${env_text}]=] FIXTURES_REQUIRED ${FIXTURE})\n")
  endforeach()
endforeach()
file(WRITE "${OUT}" "${text}")

# Each test of a GoogleTest program is a test of CTest of its own, or, for
# a program whose tests share what is costly to set up, each suite. CTest
# asks the program for its tests (--gtest_list_tests) as it starts, whenever
# the program is newer than the list it wrote the last time; so a test added
# to a file needs nothing but the build, and every test runs on its own,
# side by side with the others under `ctest -j`. The list is made when CTest
# runs, not when the program is built, so that it is made in CTest's
# environment: a sanitized program's reports go where that run keeps them.
#
#   selvane_add_gtests(TARGET PREFIX prefix LABEL label [EACH_SUITE]
#                      [TIMEOUT seconds] [COST cost] [ENVIRONMENT NAME=VALUE...])
#
# A test is named PREFIX.Suite.Test (PREFIX.Suite with EACH_SUITE), runs the
# program with a filter for it, and carries the label. It is reported
# skipped when every test that it ran was skipped (tests/support/test_main.cpp).
# The higher its COST, the sooner `ctest -j` starts it, on a first run; later
# runs go by the times CTest measured.
#
# This file is also read by CTest, which calls selvane_list_gtests below.

# CTest reads this file with no policies of the project set.
cmake_policy(VERSION 3.20)

set(SELVANE_TEST_DISCOVERY ${CMAKE_CURRENT_LIST_FILE})
# The exit code of a program whose every test was skipped.
set(SELVANE_SKIPPED_EXIT_CODE 77)

function(selvane_add_gtests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "EACH_SUITE" "PREFIX;LABEL;TIMEOUT;COST" "ENVIRONMENT")
  set(listing ${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake)
  set(reader ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  set(each test)
  if(arg_EACH_SUITE)
    set(each suite)
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 600)
  endif()
  if(NOT arg_COST)
    set(arg_COST 0)
  endif()
  set(environment "")
  foreach(variable IN LISTS arg_ENVIRONMENT)
    string(APPEND environment " [==[${variable}]==]")
  endforeach()
  file(GENERATE OUTPUT ${reader} CONTENT
"include([==[${SELVANE_TEST_DISCOVERY}]==])
selvane_list_gtests(
  CMAKE [==[${CMAKE_COMMAND}]==]
  PROGRAM [==[$<TARGET_FILE:${target}>]==]
  LISTING [==[${listing}]==]
  READER [==[${reader}]==]
  PREFIX [==[${arg_PREFIX}]==]
  LABEL [==[${arg_LABEL}]==]
  EACH ${each}
  TIMEOUT ${arg_TIMEOUT}
  COST ${arg_COST}
  ENVIRONMENT${environment})
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${reader})
endfunction()

# Run by CTest: the program's tests, listed anew when the program, the call
# that CMake wrote for it or this file is newer than the list.
function(selvane_list_gtests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "CMAKE;PROGRAM;LISTING;READER;PREFIX;LABEL;EACH;TIMEOUT;COST" "ENVIRONMENT")
  if(NOT EXISTS "${arg_PROGRAM}")
    # A test that fails, saying that the program is not built.
    add_test("${arg_PREFIX}.NOT_BUILT" "${arg_PROGRAM}")
    set_tests_properties("${arg_PREFIX}.NOT_BUILT" PROPERTIES LABELS "${arg_LABEL}")
    return()
  endif()
  if(NOT EXISTS "${arg_LISTING}" OR "${arg_PROGRAM}" IS_NEWER_THAN "${arg_LISTING}"
     OR "${arg_READER}" IS_NEWER_THAN "${arg_LISTING}" OR "${SELVANE_TEST_DISCOVERY}" IS_NEWER_THAN "${arg_LISTING}")
    execute_process(COMMAND "${arg_PROGRAM}" --gtest_list_tests
      OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 300)
    if(NOT result EQUAL 0)
      # No list is kept, so that the next run asks again; meanwhile a test
      # that fails with what the program said.
      file(REMOVE "${arg_LISTING}")
      string(REPLACE "\n" " " said "${errors}")
      add_test("${arg_PREFIX}.LIST_FAILED" "${arg_CMAKE}" -E echo
        "${arg_PROGRAM} --gtest_list_tests failed (${result}): ${said}")
      set_tests_properties("${arg_PREFIX}.LIST_FAILED" PROPERTIES LABELS "${arg_LABEL}"
        FAIL_REGULAR_EXPRESSION "--gtest_list_tests failed")
      return()
    endif()
    # "Suite." lines, each followed by "  Test" lines; a parameter's value
    # may follow either after "#".
    string(REGEX REPLACE "[ \t]*#[^\n]*" "" listed "${listed}")
    string(REPLACE ";" "\\;" listed "${listed}")
    string(REPLACE "\n" ";" lines "${listed}")
    set(names)
    set(suite)
    foreach(line IN LISTS lines)
      if(line MATCHES "^  ([^ ]+)$")
        if(arg_EACH STREQUAL "test")
          list(APPEND names "${suite}${CMAKE_MATCH_1}")
        endif()
      elseif(line MATCHES "^([^ ]+)\\.$")
        set(suite "${CMAKE_MATCH_1}.")
        if(arg_EACH STREQUAL "suite")
          list(APPEND names "${suite}")
        endif()
      endif()
    endforeach()
    set(written "")
    foreach(name IN LISTS names)
      set(filter "${name}")
      if(name MATCHES "\\.$")
        string(APPEND filter "*")
        string(REGEX REPLACE "\\.$" "" name "${name}")
      endif()
      set(test "${arg_PREFIX}.${name}")
      string(APPEND written
        "add_test([==[${test}]==] [==[${arg_PROGRAM}]==] [==[--gtest_filter=${filter}]==]"
        " --skipped-exit-code=${SELVANE_SKIPPED_EXIT_CODE})\n"
        "set_tests_properties([==[${test}]==] PROPERTIES LABELS [==[${arg_LABEL}]==]"
        " SKIP_RETURN_CODE ${SELVANE_SKIPPED_EXIT_CODE} TIMEOUT ${arg_TIMEOUT} COST ${arg_COST})\n")
      if(arg_ENVIRONMENT)
        string(APPEND written "set_tests_properties([==[${test}]==] PROPERTIES ENVIRONMENT [==[${arg_ENVIRONMENT}]==])\n")
      endif()
    endforeach()
    # Whole or not at all, for a CTest that reads it at the same time.
    string(RANDOM LENGTH 8 tag)
    file(WRITE "${arg_LISTING}.${tag}" "${written}")
    file(RENAME "${arg_LISTING}.${tag}" "${arg_LISTING}")
  endif()
  include("${arg_LISTING}")
endfunction()

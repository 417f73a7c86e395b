# Registers a test executable's GoogleTest suites with CTest, one CTest test
# a suite ("common/IniTest" runs test_common --gtest_filter=IniTest.*), each
# with the tests' environment.
#
# A suite's tests run in one process: a process of its own for every test
# spent most of the test run starting Qt (loading Qt WebEngine, the fonts,
# the offscreen screen) again and again. Each suite still starts afresh.
#
# Script mode, run after each link of a test executable:
#   cmake -DROVANA_SUITES_EXE=<executable> -DROVANA_SUITES_OUT=<file>
#         -DROVANA_SUITES_SETTINGS=<file> -P TestSuites.cmake
# The settings file sets ROVANA_SUITES_PREFIX (the tests' folder) and
# ROVANA_TEST_ENVIRONMENT; CTest includes the written file.
cmake_minimum_required(VERSION 3.25)

include(${ROVANA_SUITES_SETTINGS})
include(${CMAKE_CURRENT_LIST_DIR}/TestRuntimeFolder.cmake)
rovana_make_runtime_folder(${ROVANA_TEST_ENVIRONMENT})
# Listing starts the executable, and with it Qt: in the tests' environment,
# so not even the listing reaches the user's home.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${ROVANA_TEST_ENVIRONMENT} ${ROVANA_SUITES_EXE} --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${ROVANA_SUITES_EXE} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()

# The listing names each suite flush left, ending in "." (a typed or
# parameterised one may add "  # TypeParam = ..."), its tests indented below.
# A parameter's printed value may hold "[", "]" or ";", which would merge
# lines of the CMake list; suite names hold none of them.
string(REGEX REPLACE "[][;]" "_" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
get_filename_component(folder ${ROVANA_SUITES_EXE} DIRECTORY)
set(script "")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite ${CMAKE_MATCH_1})
    set(name "${ROVANA_SUITES_PREFIX}/${suite}")
    string(APPEND script
           "add_test([==[${name}]==] [==[${ROVANA_SUITES_EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
           "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${folder}]==]\n"
           "  ENVIRONMENT [==[${ROVANA_TEST_ENVIRONMENT}]==])\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${ROVANA_SUITES_EXE} lists no test suite:\n${listing}")
endif()
# Written whole under a name of its own, then renamed: CTest never reads half
# a list.
file(WRITE ${ROVANA_SUITES_OUT}.new "${script}")
file(RENAME ${ROVANA_SUITES_OUT}.new ${ROVANA_SUITES_OUT})

# Run after a test executable is built (cmake -P): lists its suites and writes a CTest file with
# one test per suite, so a process starts once per suite rather than once per test (with the
# sanitizers and Qt, starting takes longer than most tests). Each suite runs again in Kolkata,
# a half-hour zone without daylight saving, unless it is named in ZONE_FREE.
#
# Inputs: TEST_EXECUTABLE, CTEST_FILE, WORKING_DIR, ZONE_FREE (suite names joined with ':').
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIR}"
                TIMEOUT 60
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE errors
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${status}):\n"
                        "${listing}${errors}")
endif()

string(REPLACE ":" ";" zone_free "${ZONE_FREE}")
# Parameter comments may hold semicolons; they are not needed here.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(script "")
set(count 0)
foreach(line IN LISTS lines)
    # A suite's line is its name and a dot at the start; its tests' lines are indented.
    if(NOT line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        continue()
    endif()
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "^DISABLED_|/DISABLED_")
        continue()
    endif()
    math(EXPR count "${count} + 1")
    # A suite holds many tests: on a loaded two-core machine the largest take minutes.
    string(APPEND script
           "add_test([==[${suite}]==] [==[${TEST_EXECUTABLE}]==] "
           "[==[--gtest_filter=${suite}.*]==])\n"
           "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY "
           "[==[${WORKING_DIR}]==] TIMEOUT 1200)\n")
    if(NOT suite IN_LIST zone_free)
        string(APPEND script
               "add_test([==[Kolkata.${suite}]==] [==[${TEST_EXECUTABLE}]==] "
               "[==[--gtest_filter=${suite}.*]==])\n"
               "set_tests_properties([==[Kolkata.${suite}]==] PROPERTIES WORKING_DIRECTORY "
               "[==[${WORKING_DIR}]==] TIMEOUT 1200 ENVIRONMENT TZ=Asia/Kolkata)\n")
    endif()
endforeach()
if(count EQUAL 0)
    message(FATAL_ERROR "${TEST_EXECUTABLE} lists no tests")
endif()
file(WRITE "${CTEST_FILE}" "${script}")

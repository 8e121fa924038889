# Tries time_limits.cmake on small builds of one listed test each, in
# folders under SCRATCH: a test without a TIMEOUT, or with one of 0 (which
# ctest takes for none) or less, must fail the check and be named; one with
# a limit must pass it.
#
#   cmake -DCTEST=... -DSCRATCH=... -DCHECK=.../time_limits.cmake
#         -P time_limits_test.cmake
cmake_minimum_required(VERSION 3.25)
set(failures "")
foreach(case IN ITEMS "none;" "zero;0" "negative;-1" "a minute;60" "half a second;0.5")
    list(GET case 0 name)
    list(GET case 1 seconds)
    string(MAKE_C_IDENTIFIER "${name}" folder)
    set(build "${SCRATCH}/time-limits/${folder}")
    file(REMOVE_RECURSE "${build}")
    set(listing "add_test(the_test \"${CMAKE_COMMAND}\" -E true)\n")
    if(NOT seconds STREQUAL "")
        string(APPEND listing "set_tests_properties(the_test PROPERTIES TIMEOUT \"${seconds}\")\n")
    endif()
    file(WRITE "${build}/CTestTestfile.cmake" "${listing}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -DCTEST=${CTEST} -DBUILD=${build} -DCONFIG=
        -P "${CHECK}" RESULT_VARIABLE status OUTPUT_VARIABLE told ERROR_VARIABLE told)
    if(seconds STREQUAL "" OR NOT seconds GREATER 0)
        if(status EQUAL 0 OR NOT told MATCHES "without a time limit of their own"
                OR NOT told MATCHES "\n +the_test")
            list(APPEND failures
                "${name}: the check passed, or did not name the test (${status}):\n${told}")
        endif()
    elseif(NOT status EQUAL 0)
        list(APPEND failures "${name}: the check failed (${status}):\n${told}")
    endif()
    file(REMOVE_RECURSE "${build}")
endforeach()
if(failures)
    list(JOIN failures "\n" list)
    message(FATAL_ERROR "${list}")
endif()
message(STATUS "the check refuses a missing, 0 or negative TIMEOUT and takes a positive one")

# Checks that every test of the build in BUILD has a time limit of its own
# (the TIMEOUT property, more than 0 seconds): ctest run plainly, as a
# distribution's build runs it, has no other limit than its default of
# 1500 s, and takes a TIMEOUT of 0 for no limit at all.
#
#   cmake -DCTEST=... -DBUILD=... -DCONFIG=... -P time_limits.cmake
execute_process(COMMAND "${CTEST}" --show-only=json-v1 -C "${CONFIG}"
    WORKING_DIRECTORY "${BUILD}" OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ctest could not list the tests (${status})")
endif()
string(JSON count LENGTH "${listing}" tests)
if(count EQUAL 0)
    message(FATAL_ERROR "ctest lists no tests in ${BUILD}")
endif()
set(without "")
math(EXPR last "${count} - 1")
foreach(test RANGE ${last})
    string(JSON name GET "${listing}" tests ${test} name)
    string(JSON properties ERROR_VARIABLE no_properties GET "${listing}" tests ${test} properties)
    set(seconds "")
    if(NOT no_properties)
        string(JSON properties_count LENGTH "${properties}")
        math(EXPR last_property "${properties_count} - 1")
        foreach(property RANGE ${last_property})
            string(JSON property_name GET "${properties}" ${property} name)
            if(property_name STREQUAL "TIMEOUT")
                string(JSON seconds GET "${properties}" ${property} value)
            endif()
        endforeach()
    endif()
    if(seconds STREQUAL "")
        list(APPEND without "${name}")
    elseif(NOT seconds GREATER 0)
        list(APPEND without "${name} (TIMEOUT ${seconds}, which sets no limit)")
    endif()
endforeach()
if(without)
    list(JOIN without "\n  " list)
    message(FATAL_ERROR "tests without a time limit of their own (TIMEOUT of more than 0 s):"
        "\n  ${list}")
endif()
message(STATUS "all ${count} tests have a time limit of their own")

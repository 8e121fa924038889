# Configures, builds and runs the enclosing project of this folder in
# BINARY, a folder of its own, with the generator and compiler given:
#
#   cmake -DSOURCE=... -DBINARY=... -DRYCHECK_SOURCE=... -DGENERATOR=...
#         -DCOMPILER=... -P check.cmake
file(REMOVE_RECURSE "${BINARY}")

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status}):\n${output}")
    endif()
endfunction()

run("configuring the enclosing project" ${CMAKE_COMMAND} -S "${SOURCE}" -B "${BINARY}"
    -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${COMPILER}" "-DRYCHECK_SOURCE=${RYCHECK_SOURCE}")
file(STRINGS "${BINARY}/CMakeCache.txt" build_type REGEX "^CMAKE_BUILD_TYPE:")
if(NOT build_type MATCHES "=$")
    message(FATAL_ERROR "rycheck set the enclosing project's build type: ${build_type}")
endif()
run("building the enclosing project" ${CMAKE_COMMAND} --build "${BINARY}")
if(NOT EXISTS "${BINARY}/rycheck/rycheck")
    message(FATAL_ERROR "rycheck was not built inside the enclosing project")
endif()
execute_process(COMMAND "${BINARY}/parent_program" RESULT_VARIABLE status)
if(status EQUAL 1)
    message(FATAL_ERROR "the enclosing project's own program was built with NDEBUG")
elseif(NOT status EQUAL 0)
    message(FATAL_ERROR "the enclosing project's own program was optimised (${status})")
endif()
foreach(leaked IN ITEMS CPackConfig.cmake CTestTestfile.cmake)
    if(EXISTS "${BINARY}/${leaked}")
        message(FATAL_ERROR "rycheck left ${leaked} at the top of the enclosing project's build")
    endif()
endforeach()
message(STATUS "the enclosing project keeps its build type, and rycheck builds inside it")

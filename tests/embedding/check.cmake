# Configures, builds, installs and packages the enclosing project of this
# folder, each run in a folder of its own under BINARY, with the generator,
# compiler and configuration given:
#
#   cmake -DSOURCE=... -DBINARY=... -DRYCHECK_SOURCE=... -DGENERATOR=...
#         -DCOMPILER=... -DCONFIG=... -DMULTI_CONFIG=ON|OFF
#         [-DOBJDUMP=...] -P check.cmake
#
# The enclosing project's own program must come out the same with rycheck
# as without it, whatever the environment adds (the CXXFLAGS that a
# distribution's build exports, a multi-configuration generator): so the
# check tests what rycheck does, not what the build around it does.
file(REMOVE_RECURSE "${BINARY}")
# The compilers' temporary files go under BINARY too: GCC makes them in
# /tmp, outside the build tree, unless TMPDIR says otherwise.
file(MAKE_DIRECTORY "${BINARY}/tmp")
set(ENV{TMPDIR} "${BINARY}/tmp")
# Every build here takes the parallelism the tests were given, never more:
# CMAKE_BUILD_PARALLEL_LEVEL, or a distribution's parallel=N (Debian's
# DEB_BUILD_OPTIONS), else two jobs. Under Makefiles a build is one job at
# a time unless told, under Ninja one per processor and two more, past any
# cap set on the suite.
set(jobs 2)
if("$ENV{CMAKE_BUILD_PARALLEL_LEVEL}" MATCHES "^[1-9][0-9]*$")
    set(jobs "$ENV{CMAKE_BUILD_PARALLEL_LEVEL}")
elseif("$ENV{DEB_BUILD_OPTIONS}" MATCHES "(^|[ ,])parallel=([1-9][0-9]*)")
    set(jobs "${CMAKE_MATCH_2}")
endif()

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status}):\n${output}")
    endif()
endfunction()

function(fail why)
    message(FATAL_ERROR "${why}")
endfunction()

# Configures and builds the project in BINARY/NAME with the options given.
function(configure_and_build name)
    run("configuring the enclosing project (${name})" ${CMAKE_COMMAND} -S "${SOURCE}"
        -B "${BINARY}/${name}" -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${COMPILER}"
        "-DRYCHECK_SOURCE=${RYCHECK_SOURCE}" ${ARGN})
    run("building the enclosing project (${name})" ${CMAKE_COMMAND} --build "${BINARY}/${name}"
        --config "${CONFIG}" --parallel ${jobs})
endfunction()

# The build's type as its cache has it ("" when none is, or there is no such
# entry, as under a multi-configuration generator), into `variable`.
function(build_type_of name variable)
    file(STRINGS "${BINARY}/${name}/CMakeCache.txt" entry REGEX "^CMAKE_BUILD_TYPE:")
    string(REGEX REPLACE "^[^=]*=" "" type "${entry}")
    set(${variable} "${type}" PARENT_SCOPE)
endfunction()

# Where the build in BINARY/NAME put `what` (parent_program, rycheck).
function(built_file name what variable)
    if(MULTI_CONFIG)
        set(list "${BINARY}/${name}/built-${CONFIG}.txt")
    else()
        file(GLOB list "${BINARY}/${name}/built-*.txt")
    endif()
    file(STRINGS "${list}" entry REGEX "^${what}=")
    string(REGEX REPLACE "^[^=]*=" "" path "${entry}")
    set(${variable} "${path}" PARENT_SCOPE)
endfunction()

# What the enclosing project's own program says of its build: 0 as the
# project asked it, 1 with NDEBUG, 2 optimised.
function(status_of_parent name variable)
    built_file(${name} parent_program program)
    execute_process(COMMAND "${program}" RESULT_VARIABLE status)
    set(${variable} "${status}" PARENT_SCOPE)
endfunction()

# Without rycheck, then with it; the bin folder absolute, as a distribution
# may set it.
configure_and_build(alone -DWITH_RYCHECK=OFF)
configure_and_build(with -DWITH_RYCHECK=ON -DCMAKE_INSTALL_BINDIR=/usr/lib/ry/bin)

build_type_of(alone type_alone)
build_type_of(with type_with)
if(NOT type_with STREQUAL type_alone)
    fail("rycheck changed the enclosing project's build type: '${type_with}', "
        "where the project alone has '${type_alone}'")
endif()
status_of_parent(alone status_alone)
status_of_parent(with status_with)
if(NOT status_with EQUAL status_alone)
    fail("the enclosing project's own program was built otherwise with rycheck "
        "(status ${status_with}, alone ${status_alone}: 1 NDEBUG, 2 optimised)")
endif()
built_file(with rycheck program)
if(NOT EXISTS "${program}")
    fail("rycheck::rycheck was not built inside the enclosing project: '${program}'")
endif()
if(EXISTS "${BINARY}/with/CTestTestfile.cmake")
    fail("rycheck left a CTestTestfile.cmake at the top of the enclosing project's build")
endif()
file(STRINGS "${BINARY}/with/CPackConfig.cmake" package_name REGEX "CPACK_PACKAGE_NAME ")
if(NOT package_name MATCHES "\"embedding\"")
    fail("the enclosing project's CPackConfig.cmake is not its own: ${package_name}")
endif()

# A stripped install, as a distribution's: rycheck's documents in their own
# folder beside the project's own, and its program stripped in the absolute
# bin folder, its compiler notes dropped.
set(staged "${BINARY}/staged")
run("installing the enclosing project" ${CMAKE_COMMAND} -E env "DESTDIR=${staged}"
    ${CMAKE_COMMAND} --install "${BINARY}/with" --prefix /usr --config "${CONFIG}" --strip)
foreach(pair IN ITEMS "embedding/README.md;${SOURCE}/README.md"
                      "embedding/LICENSE;${SOURCE}/LICENSE"
                      "rycheck/README.md;${RYCHECK_SOURCE}/README.md"
                      "rycheck/LICENSE;${RYCHECK_SOURCE}/LICENSE")
    list(GET pair 0 installed)
    list(GET pair 1 original)
    file(READ "${staged}/usr/share/doc/${installed}" installed_text)
    file(READ "${original}" original_text)
    if(NOT installed_text STREQUAL original_text)
        fail("share/doc/${installed} is not ${original}")
    endif()
endforeach()
set(installed_program "${staged}/usr/lib/ry/bin/rycheck")
if(NOT EXISTS "${installed_program}")
    fail("rycheck is not in the absolute bin folder /usr/lib/ry/bin")
endif()
if(OBJDUMP)
    run("listing the installed program's sections" "${OBJDUMP}" -h "${installed_program}")
    execute_process(COMMAND "${OBJDUMP}" -h "${installed_program}" OUTPUT_VARIABLE sections)
    if(sections MATCHES "[ \t]\\.(symtab|comment)[ \t]")
        fail("the installed rycheck keeps its .${CMAKE_MATCH_1}: not stripped")
    endif()
endif()

# Packaged by component: rycheck's components are named as rycheck's.
run("packaging the enclosing project by component" ${CMAKE_COMMAND} -E chdir "${BINARY}/with"
    cpack -C "${CONFIG}" -B "${BINARY}/packages")
file(GLOB packages RELATIVE "${BINARY}/packages" "${BINARY}/packages/embedding-*.tar.gz")
list(SORT packages)
set(wanted embedding-Unspecified.tar.gz embedding-rycheck.tar.gz embedding-rycheck_plain.tar.gz)
if(NOT packages STREQUAL wanted)
    fail("the enclosing project's packages are '${packages}', not '${wanted}'")
endif()
# The absolute bin folder is staged in the build tree and packaged, not
# installed into the live system: rycheck's archive holds the program there.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf embedding-rycheck.tar.gz
    WORKING_DIRECTORY "${BINARY}/packages" OUTPUT_VARIABLE listed_package
    COMMAND_ERROR_IS_FATAL ANY)
if(NOT listed_package MATCHES "(^|\n)/?usr/lib/ry/bin/rycheck\n")
    fail("rycheck's package does not hold usr/lib/ry/bin/rycheck:\n${listed_package}")
endif()

# With rycheck's tests asked for, they join the project's, each named
# "rycheck." and its own name.
run("configuring the enclosing project (tests)" ${CMAKE_COMMAND} -S "${SOURCE}"
    -B "${BINARY}/tests" -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${COMPILER}"
    "-DRYCHECK_SOURCE=${RYCHECK_SOURCE}" -DRYCHECK_BUILD_TESTS=ON)
run("building rycheck's unit tests in the enclosing project" ${CMAKE_COMMAND}
    --build "${BINARY}/tests" --config "${CONFIG}" --parallel ${jobs} --target rycheck_unit_tests)
execute_process(COMMAND ctest -N -C "${CONFIG}" WORKING_DIRECTORY "${BINARY}/tests"
    OUTPUT_VARIABLE listed RESULT_VARIABLE status)
# A test program not built is listed as CMake's placeholder, TARGET_NOT_BUILT.
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" tests "${listed}")
list(FILTER tests EXCLUDE REGEX "_NOT_BUILT$")
list(FILTER tests INCLUDE REGEX "TextFile")
list(LENGTH tests unit_tests)
if(unit_tests EQUAL 0)
    fail("rycheck's unit tests did not join the enclosing project's:\n${listed}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" tests "${listed}")
list(FILTER tests EXCLUDE REGEX "_NOT_BUILT$")
foreach(test IN LISTS tests)
    if(NOT test MATCHES "Test +#[0-9]+: rycheck\\.")
        fail("a test of rycheck's is not named rycheck.*: ${test}")
    endif()
endforeach()
message(STATUS "the enclosing project is built alike with rycheck and without it, and keeps "
    "its installed documents, its packages and its tests apart from rycheck's")

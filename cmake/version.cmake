# The name a build of this tree gives itself, in the packages' names and
# versions: the version of project() while CHANGELOG.md's "## Unreleased"
# section lists nothing, as at a release's commit, and that version with
# "+unreleased" after it once the section lists a change. So a build of
# changes not yet released never takes the name of the release it follows;
# in Debian's order of versions it comes after that release and before the
# next, as its changes do.
#
# Included, it defines the function; run as a script, it prints the name:
#
#   cmake -DCHANGELOG=CHANGELOG.md -DVERSION=2.0.0 -P cmake/version.cmake

# Sets `out` to the name of a build whose project() version is `version`
# and whose changelog is the file `changelog`.
function(rycheck_version_name changelog version out)
    file(READ "${changelog}" text)
    set(name "${version}")
    string(FIND "\n${text}" "\n## Unreleased\n" heading)
    if(NOT heading EQUAL -1)
        math(EXPR start "${heading} + 14")
        string(SUBSTRING "${text}" ${start} -1 section)
        string(FIND "${section}" "\n## " next)
        string(SUBSTRING "${section}" 0 ${next} section)
        string(STRIP "${section}" section)
        if(NOT section STREQUAL "")
            set(name "${version}+unreleased")
        endif()
    endif()
    set(${out} "${name}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    rycheck_version_name("${CHANGELOG}" "${VERSION}" name)
    message("${name}")
endif()

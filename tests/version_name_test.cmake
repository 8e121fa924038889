# Checks the name a build gives itself (cmake/version.cmake) against
# changelogs of each shape, written in SCRATCH:
#
#   cmake -DSOURCE=... -DSCRATCH=... -P version_name_test.cmake
include(${SOURCE}/cmake/version.cmake)
file(MAKE_DIRECTORY ${SCRATCH})
set(release "## 1.2.0 (2026-12-25)\n\n- A change released.\n")

function(expect case text name)
    set(changelog ${SCRATCH}/${case}.md)
    file(WRITE ${changelog} "${text}")
    rycheck_version_name(${changelog} 1.2.0 got)
    if(NOT got STREQUAL name)
        message(SEND_ERROR "${case}: named \"${got}\", not \"${name}\"")
    endif()
    file(REMOVE ${changelog})
endfunction()

expect(released "# Changes\n\n## Unreleased\n\n${release}" 1.2.0)
expect(released-blank-lines "# Changes\n\n## Unreleased\n\n\n  \n${release}" 1.2.0)
expect(unreleased "# Changes\n\n## Unreleased\n\n- A change.\n\n${release}" 1.2.0+unreleased)
expect(unreleased-only "# Changes\n\n## Unreleased\n\n- A change.\n" 1.2.0+unreleased)
expect(no-unreleased-heading "# Changes\n\n${release}" 1.2.0)
expect(unreleased-heading-first "## Unreleased\n- A change.\n${release}" 1.2.0+unreleased)

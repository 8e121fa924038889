# Read by cpack as it makes each package (CPACK_PROJECT_CONFIG_FILE).

# The components of install.cmake that each format wants.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_COMPONENTS_ALL Unspecified debian)
endif()

# Reproducible archives: every time in them is SOURCE_DATE_EPOCH, taken from
# the last commit when it is not set (as reproducible-builds.org asks), so
# that two builds of one commit give the same bytes. Owners and order do not
# depend on the build either: CPack writes root and a sorted tree.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C "${CPACK_RYCHECK_SOURCE_DIR}" log -1 --format=%ct
        OUTPUT_VARIABLE last_commit OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE failed ERROR_QUIET)
    if(failed EQUAL 0 AND last_commit MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} "${last_commit}")
    endif()
endif()

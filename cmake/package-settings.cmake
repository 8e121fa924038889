# Read by cpack as it makes each package (CPACK_PROJECT_CONFIG_FILE).

# The components of install.cmake that each format wants.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_COMPONENTS_ALL rycheck rycheck_debian)
endif()

# Reproducible archives: every time in them is SOURCE_DATE_EPOCH (as
# reproducible-builds.org asks), so that two builds of one commit give the
# same bytes. When it is not set, it is the time of the commit the sources
# come from: the one a source tarball carries in cmake/source-date-epoch.txt
# (git archive writes it there), else the last commit of the git checkout.
# Owners, order and modes do not depend on the build either
# (package-reproducible.cmake).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    file(STRINGS "${CPACK_RYCHECK_SOURCE_DIR}/cmake/source-date-epoch.txt" commit_time
        LIMIT_COUNT 1)
    if(NOT commit_time MATCHES "^[0-9]+$")
        execute_process(COMMAND git -C "${CPACK_RYCHECK_SOURCE_DIR}" log -1 --format=%ct
            OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE failed ERROR_QUIET)
    endif()
    if(commit_time MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
    else()
        message(WARNING "Neither a commit time nor SOURCE_DATE_EPOCH: the packages take the "
            "time of this build, and two builds differ")
    endif()
endif()

# The source tarball holds the files of the last commit, as git archive
# gives them: every tracked file and nothing else, with the commit's time
# written into cmake/source-date-epoch.txt.
if(CPACK_PACKAGE_FILE_NAME STREQUAL CPACK_SOURCE_PACKAGE_FILE_NAME)
    set(tree "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/source-tree")
    file(REMOVE_RECURSE "${tree}")
    file(MAKE_DIRECTORY "${tree}")
    # Only where the project is the top of its checkout: inside another
    # project's, git archive would pack that one.
    execute_process(COMMAND git -C "${CPACK_RYCHECK_SOURCE_DIR}" rev-parse --show-prefix
        OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed
        ERROR_QUIET)
    set(results "no checkout of its own")
    if(failed EQUAL 0 AND prefix STREQUAL "")
        execute_process(COMMAND git -C "${CPACK_RYCHECK_SOURCE_DIR}" archive --format=tar HEAD
            COMMAND tar -x -C "${tree}"
            RESULTS_VARIABLE results ERROR_QUIET)
    endif()
    if(results MATCHES "^0;0$")
        set(CPACK_INSTALLED_DIRECTORIES "${tree};/")
        # The tree holds nothing to leave out; the patterns for a tree without
        # git would match the tree's own place under build/.
        set(CPACK_IGNORE_FILES "")
        execute_process(COMMAND git -C "${CPACK_RYCHECK_SOURCE_DIR}" status --porcelain
            --untracked-files=no OUTPUT_VARIABLE changes)
        if(changes)
            message(WARNING "The source tarball holds the last commit, without the changes "
                "not yet committed:\n${changes}")
        endif()
    else()
        message(WARNING "No git checkout of the project's own: the source tarball holds "
            "the tree as it is, less build/")
    endif()
endif()

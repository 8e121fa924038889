# Packages of what `cmake --install` puts in place: a .tar.gz and a .deb on
# Linux, a .zip from the Windows build. The version is the name the build
# gives itself (cmake/version.cmake): the project's own at a release,
# "+unreleased" after it between releases.
# The archives hold what `cmake --install` installs, and the licence at
# their top (package-staged.cmake); the .deb takes the Debian forms of
# install.cmake instead of the plain ones (package-settings.cmake, read when
# cpack runs, which also makes every package's times the last commit's).
set(CPACK_PACKAGE_NAME rycheck)
set(CPACK_PACKAGE_VERSION "${rycheck_version}")
set(CPACK_PACKAGE_VENDOR "The rycheck developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "rycheck reduces a genome and a set of short DNA reads to the
purine/pyrimidine alphabet (a and g become r, every other base y), cuts the
genome into overlapping ten-symbol words and indexes them in a binary tree.
For every read it prints one report line that sets the tree's answer beside
a plain scan of the word list, so that the two can be compared read by read.

It reads genome_file.txt and reads.txt from the current directory, the same
way on every system, and gives every input a stated outcome.")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_FILE_NAME
    "rycheck-${rycheck_version}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR TGZ DEB)
endif()

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/package-staged.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/package-reproducible.cmake")
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/package-settings.cmake")
set(CPACK_RYCHECK_SOURCE_DIR "${PROJECT_SOURCE_DIR}")

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RYCHECK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies (the C and C++ runtime libraries the binary links) are
# read off the binary by dpkg-shlibdeps (package dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The source tarball, rycheck-VERSION.tar.gz: the files of the last commit
# (package-settings.cmake stages them with git archive), under one top
# folder of that name. Made from a tree without git, it holds the tree as it
# is, less the build folder.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "rycheck-${rycheck_version}")
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" source_dir_pattern "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "^${source_dir_pattern}/build/")

# Values reach the CPack configuration files as they are written here.
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)

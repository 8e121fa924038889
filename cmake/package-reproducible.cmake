# Run by cpack once it has made a package (CPACK_POST_BUILD_SCRIPTS), so that
# two builds of one commit give the same bytes whoever makes them, wherever,
# under whatever umask. Every time in a package is already SOURCE_DATE_EPOCH
# (package-settings.cmake). But CPack's .tar.gz and .zip take their owners
# and their order from the file system, so they are written again from the
# staged tree: entries in name order, owned by root, modes fixed. Its .deb
# has all that but the modes of the ar container's members, set here.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    return()
endif()
find_program(python_program NAMES python3 python)
set(archives "${CMAKE_CURRENT_LIST_DIR}/reproducible_archives.py")
list(GET CPACK_PACKAGE_FILES 0 package)
get_filename_component(staged_top "${CPACK_TEMPORARY_DIRECTORY}" NAME)
get_filename_component(staged_parent "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)

if(CPACK_GENERATOR STREQUAL "TGZ")
    execute_process(COMMAND tar --version OUTPUT_VARIABLE tar_version ERROR_QUIET)
    if(NOT tar_version MATCHES "GNU tar")
        message(WARNING "GNU tar not found: ${package} keeps CPack's owners and order")
        return()
    endif()
    execute_process(
        COMMAND tar --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner
            "--mtime=@$ENV{SOURCE_DATE_EPOCH}" --mode=u+rw,go=rX
            --directory "${staged_parent}" "${staged_top}"
        COMMAND gzip -n -9
        OUTPUT_FILE "${package}"
        COMMAND_ERROR_IS_FATAL ANY)
elseif(NOT python_program)
    message(WARNING "Python not found: ${package} keeps CPack's owners, order and modes")
elseif(CPACK_GENERATOR STREQUAL "ZIP")
    execute_process(COMMAND "${python_program}" "${archives}" zip
        "${package}" "${staged_parent}" "${staged_top}" "$ENV{SOURCE_DATE_EPOCH}"
        COMMAND_ERROR_IS_FATAL ANY)
elseif(CPACK_GENERATOR STREQUAL "DEB")
    execute_process(COMMAND "${python_program}" "${archives}" deb-modes "${package}"
        COMMAND_ERROR_IS_FATAL ANY)
endif()

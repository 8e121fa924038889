# Run by cpack once it has made a package (CPACK_POST_BUILD_SCRIPTS). The
# .tar.gz and the .zip are written again from the staged tree: entries in
# name order, owned by root, with the time of SOURCE_DATE_EPOCH and modes
# that do not depend on the umask, so that two builds of one commit give the
# same bytes whoever makes them and wherever. CPack's own archives take their
# owners and their order from the file system; its .deb does all this itself.
if(NOT CPACK_GENERATOR MATCHES "^(TGZ|ZIP)$" OR NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    return()
endif()
get_filename_component(staged_top "${CPACK_TEMPORARY_DIRECTORY}" NAME)
get_filename_component(staged_parent "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
list(GET CPACK_PACKAGE_FILES 0 package)

if(CPACK_GENERATOR STREQUAL "TGZ")
    find_program(tar_program tar)
    execute_process(COMMAND "${tar_program}" --version OUTPUT_VARIABLE tar_version ERROR_QUIET)
    if(NOT tar_version MATCHES "GNU tar")
        message(WARNING "GNU tar not found: ${package} keeps CPack's owners and order")
        return()
    endif()
    execute_process(
        COMMAND "${tar_program}" --create --format=gnu --sort=name --owner=0 --group=0
            --numeric-owner "--mtime=@$ENV{SOURCE_DATE_EPOCH}" --mode=u+rw,go=rX
            --directory "${staged_parent}" "${staged_top}"
        COMMAND gzip -n -9
        OUTPUT_FILE "${package}"
        COMMAND_ERROR_IS_FATAL ANY)
else()
    find_program(python_program NAMES python3 python)
    if(NOT python_program)
        message(WARNING "Python not found: ${package} keeps CPack's owners and order")
        return()
    endif()
    execute_process(
        COMMAND "${python_program}" "${CMAKE_CURRENT_LIST_DIR}/reproducible_zip.py"
            "${package}" "${staged_parent}" "${staged_top}" "$ENV{SOURCE_DATE_EPOCH}"
        COMMAND_ERROR_IS_FATAL ANY)
endif()

# Run by cpack once a package's files are staged (CPACK_PRE_BUILD_SCRIPTS).

# Every folder open to all, whatever the umask: cpack makes some of them
# itself, and under umask 077 the .deb installed folders only root could enter.
file(CHMOD_RECURSE "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The .tar.gz and the .zip carry the licence at the top of their tree as
# well, where one looks for it after unpacking, as the source tarball has it
# anyway. (The .deb has its copyright file where Debian wants it, from
# install.cmake.)
if(CPACK_GENERATOR MATCHES "^(TGZ|ZIP)$" AND
   NOT CPACK_PACKAGE_FILE_NAME STREQUAL CPACK_SOURCE_PACKAGE_FILE_NAME)
    file(COPY "${CPACK_RESOURCE_FILE_LICENSE}" DESTINATION "${CPACK_TEMPORARY_DIRECTORY}")
endif()

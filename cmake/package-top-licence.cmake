# Run by cpack once a package's files are staged (CPACK_PRE_BUILD_SCRIPTS):
# the .tar.gz and the .zip carry the licence at the top of their tree as
# well, where one looks for it after unpacking. (The .deb has its copyright
# file where Debian wants it, from install.cmake.)
if(CPACK_GENERATOR MATCHES "^(TGZ|ZIP)$")
    file(COPY "${CPACK_RESOURCE_FILE_LICENSE}" DESTINATION "${CPACK_TEMPORARY_DIRECTORY}")
endif()

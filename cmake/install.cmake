# What `cmake --install` and the packages put in place, in three components,
# each named as rycheck's own, so that a project that builds rycheck inside
# its own (and packages by component) keeps them apart from its own:
#   rycheck         the program, the README, the examples;
#   rycheck_plain   the licence, the changelog and the manual page as they
#                   are, for `cmake --install`, the .tar.gz and the .zip;
#   rycheck_debian  the same in the forms Debian's policy asks for: a DEP-5
#                   copyright file, and the changelog and the manual page
#                   gzipped (-n -9, no name or time inside); only the .deb
#                   takes it (package-settings.cmake), in place of the plain.
include(GNUInstallDirs)
# Folders the install makes get rwxr-xr-x at most: without this, CMake
# makes them 0777 less the umask, open for all to write under umask 000 and
# for the group under 002. The umask still takes from it, as it does from
# any mkdir: under 077 `cmake --install` makes its folders drwx------, while
# the files in them are 0644 or 0755 whatever the umask (CMake sets those
# itself). The packages give every folder 0755 (package-staged.cmake).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# On Windows the folder of a console tool: rycheck.exe at its top, with the
# licence, the README, the changelog and the examples beside it, so that a
# console opened there runs `cd examples` and `..\rycheck.exe`. Elsewhere the
# usual tree: bin/, share/doc/rycheck/, share/man/.
# Inside another project the documents' folder is named for rycheck itself:
# GNUInstallDirs' CMAKE_INSTALL_DOCDIR names the project that included it
# first, which may be that one. At the top it is CMAKE_INSTALL_DOCDIR, as
# a packager may set it.
if(WIN32)
    set(rycheck_program_dir .)
    set(rycheck_doc_dir .)
elseif(PROJECT_IS_TOP_LEVEL)
    set(rycheck_program_dir ${CMAKE_INSTALL_BINDIR})
    set(rycheck_doc_dir ${CMAKE_INSTALL_DOCDIR})
else()
    set(rycheck_program_dir ${CMAKE_INSTALL_BINDIR})
    set(rycheck_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/rycheck)
endif()

install(TARGETS rycheck RUNTIME DESTINATION ${rycheck_program_dir} COMPONENT rycheck)
# A stripped install (`cmake --install --strip`, and every package) also
# drops the compiler's version notes, as Debian's own tools do. The program
# is where install(TARGETS) put it: under the prefix of the install, which
# `--prefix` may change, unless its folder is absolute. A failure fails the
# install.
if(CMAKE_OBJCOPY AND NOT WIN32)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            set(rycheck_installed \"${CMAKE_INSTALL_BINDIR}/rycheck\")
            if(NOT IS_ABSOLUTE \"\${rycheck_installed}\")
                set(rycheck_installed \"\${CMAKE_INSTALL_PREFIX}/\${rycheck_installed}\")
            endif()
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                \"\$ENV{DESTDIR}\${rycheck_installed}\" COMMAND_ERROR_IS_FATAL ANY)
        endif()" COMPONENT rycheck)
endif()

install(FILES README.md DESTINATION ${rycheck_doc_dir} COMPONENT rycheck)
install(FILES examples/genome_file.txt examples/reads.txt
    DESTINATION ${rycheck_doc_dir}/examples COMPONENT rycheck)

install(FILES LICENSE CHANGELOG.md DESTINATION ${rycheck_doc_dir} COMPONENT rycheck_plain)
if(NOT WIN32)
    install(FILES docs/rycheck.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT rycheck_plain)
endif()

# Who answers for rycheck upstream, for the copyright file; empty until the
# project has an address to give.
set(RYCHECK_UPSTREAM_CONTACT "" CACHE STRING "Upstream's contact: Name <address>")
# Who signs the Debian changelog and the .deb's Maintainer field.
set(RYCHECK_MAINTAINER "The rycheck developers <rycheck@example.org>"
    CACHE STRING "The maintainer of the .deb: Name <address>")
find_program(RYCHECK_GZIP gzip)
if(RYCHECK_GZIP AND NOT WIN32 AND PROJECT_IS_TOP_LEVEL)
    # Made under CMake's own folder of the build, which no source tree has:
    # in a build in the source folder (cmake -S . -B .), a folder debian/
    # would be a packager's own.
    set(debian ${PROJECT_BINARY_DIR}/CMakeFiles/rycheck_debian)
    add_custom_command(OUTPUT ${debian}/changelog.gz ${debian}/rycheck.1.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${debian}
        COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
            -DOUTPUT=${debian}/changelog -DPACKAGE=rycheck -DMAINTAINER=${RYCHECK_MAINTAINER}
            -P ${PROJECT_SOURCE_DIR}/cmake/debian-changelog.cmake
        COMMAND ${RYCHECK_GZIP} -n -9 -f ${debian}/changelog
        COMMAND ${RYCHECK_GZIP} -n -9 -c ${PROJECT_SOURCE_DIR}/docs/rycheck.1 > ${debian}/rycheck.1.gz
        DEPENDS CHANGELOG.md docs/rycheck.1 cmake/debian-changelog.cmake
        COMMENT "The changelog in Debian's format and the manual page, gzipped for the .deb"
        VERBATIM)
    add_custom_target(rycheck_debian_docs ALL DEPENDS ${debian}/changelog.gz ${debian}/rycheck.1.gz)
    install(FILES ${debian}/changelog.gz DESTINATION ${rycheck_doc_dir}
        COMPONENT rycheck_debian EXCLUDE_FROM_ALL)
    # The copyright file names upstream's contact and the source's home only
    # when the project sets them (RYCHECK_UPSTREAM_CONTACT, project(HOMEPAGE_URL)).
    set(upstream_fields "")
    if(RYCHECK_UPSTREAM_CONTACT)
        string(APPEND upstream_fields "\nUpstream-Contact: ${RYCHECK_UPSTREAM_CONTACT}")
    endif()
    if(PROJECT_HOMEPAGE_URL)
        string(APPEND upstream_fields "\nSource: ${PROJECT_HOMEPAGE_URL}")
    endif()
    configure_file(cmake/debian-copyright.in ${debian}/copyright @ONLY)
    install(FILES ${debian}/copyright DESTINATION ${rycheck_doc_dir}
        COMPONENT rycheck_debian EXCLUDE_FROM_ALL)
    install(FILES ${debian}/rycheck.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT rycheck_debian EXCLUDE_FROM_ALL)
endif()

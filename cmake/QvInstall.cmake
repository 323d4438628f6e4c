# What `cmake --install` puts where (cmake/QvLayout.cmake names the folders), and the Debian
# package CPack makes of it (`cpack -G DEB` in the build folder).

# The programs, and the stand-ins the workflows run: helpers of the program, not commands.
install(TARGETS quorvane qvflow qvlib qvmdb qvxref RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ZODEZU DEVEZU deltanet viewdraw boardwright
        RUNTIME DESTINATION ${QV_INSTALL_HELPERSDIR}
        LIBRARY DESTINATION ${QV_INSTALL_HELPERSDIR})
# The simulated layout application's catalogue, which `qvflow init` copies into a workspace.
install(FILES ${QV_BOARDWRIGHT_MDB} DESTINATION ${QV_INSTALL_DATADIR})
# The manual with its pictures and the pages it links to; Help opens manual.md.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${QV_INSTALL_DOCSDIR}
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${QV_INSTALL_DOCSDIR})
# The example project and part types file, to try `qvflow init` and `qvlib import` on.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${QV_INSTALL_DOCSDIR}/examples)
# The desktop's menu entry and its icon.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/quorvane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/quorvane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Man pages of the command-line tools, made from their pages in docs/ and, for the program,
# from its usage: each text is written once (cmake/ManPage.cmake).
find_program(QV_MD2MAN go-md2man)
if(QV_MD2MAN)
    set(pages)
    foreach(tool qvflow qvlib qvmdb qvxref quorvane)
        set(page ${CMAKE_BINARY_DIR}/man/${tool}.1.gz)
        if(tool STREQUAL quorvane)
            set(from -DUSAGE_OF=$<TARGET_FILE:quorvane>
                     "-DSUMMARY=link a schematic editor and a board layout application")
            set(depends quorvane)
        else()
            set(from -DSOURCE=${PROJECT_SOURCE_DIR}/docs/${tool}.md)
            set(depends ${PROJECT_SOURCE_DIR}/docs/${tool}.md)
        endif()
        add_custom_command(OUTPUT ${page}
            COMMAND ${CMAKE_COMMAND} -DNAME=${tool} ${from} -DOUTPUT=${page}
                    -DMD2MAN=${QV_MD2MAN} -DVERSION=${PROJECT_VERSION}
                    -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
            DEPENDS ${depends} ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
            COMMENT "Making the man page of ${tool}")
        list(APPEND pages ${page})
    endforeach()
    add_custom_target(man_pages ALL DEPENDS ${pages})
    install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
    message(STATUS "go-md2man not found: no man pages (scripts/setup.sh installs it)")
endif()

# The Debian package: the installation under /usr, stripped, its library dependencies found
# by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "The Quorvane team")
set(CPACK_PACKAGE_CONTACT "The Quorvane team <team@quorvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "link between a schematic editor and a board layout application")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvane moves design data between a schematic editor and a board layout application:\n"
    "forward and backward annotation, design comparison, cross-probing and the import of\n"
    "part types into the layout application's libraries. The package holds the program,\n"
    "its command-line tools (qvflow, qvlib, qvmdb, qvxref), simulated stand-ins of the outside\n"
    "programs it runs, and its manual.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The simulated tools are programs of their own that the others reach on the desktop's session
# bus.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "default-dbus-session-bus | dbus-session-bus")
# The offscreen platform that runs the program without a display draws with these fonts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
include(CPack)

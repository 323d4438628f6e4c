# Where an installation puts its files (GNUInstallDirs), and the build folder laid out alike:
# from the programs' folder, the helpers, the data and the docs sit at the same relative places
# in both, so a program finds its files one way whether built or installed, also after the
# installation was moved as a whole (src/platform/InstallLayout.h). The build keeps its helpers
# beside the programs, where an installation's are found first too.
include(GNUInstallDirs)

set(QV_INSTALL_HELPERSDIR ${CMAKE_INSTALL_LIBEXECDIR}/quorvane)
set(QV_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/quorvane)
set(QV_INSTALL_DOCSDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvane)

foreach(kind HELPERS DATA DOCS)
    cmake_path(ABSOLUTE_PATH QV_INSTALL_${kind}DIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
               NORMALIZE OUTPUT_VARIABLE full)
    file(RELATIVE_PATH QV_PROGRAMS_TO_${kind} ${CMAKE_INSTALL_FULL_BINDIR} ${full})
    cmake_path(ABSOLUTE_PATH QV_PROGRAMS_TO_${kind} BASE_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
               NORMALIZE OUTPUT_VARIABLE QV_BUILD_${kind}_DIR)
    string(REGEX REPLACE "/$" "" QV_BUILD_${kind}_DIR "${QV_BUILD_${kind}_DIR}")
endforeach()

# The build's docs folder is the source tree's, so Help shows the manual as it is edited.
cmake_path(GET QV_BUILD_DOCS_DIR PARENT_PATH docs_parent)
file(MAKE_DIRECTORY ${docs_parent})
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/docs ${QV_BUILD_DOCS_DIR} SYMBOLIC COPY_ON_ERROR)

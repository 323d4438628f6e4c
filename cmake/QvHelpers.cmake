include(GoogleTest)

# qv_add_test(NAME [OWN_MAIN] [BUS] SOURCES src... LIBS lib...)
# One GoogleTest executable; each test case becomes a ctest test. OWN_MAIN: the sources bring
# their own main() (the GUI tests make their application object there). BUS: each test case
# runs on a session bus of its own (dbus-run-session), so no desktop session is needed and
# test cases running side by side do not see each other's servers.
function(qv_add_test name)
    cmake_parse_arguments(ARG "OWN_MAIN;BUS" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    if(NOT ARG_OWN_MAIN)
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        QV_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
        QV_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
        QV_BOARDWRIGHT_MDB="${QV_BOARDWRIGHT_MDB}")
    if(TARGET boardwright_catalogue)
        add_dependencies(${name} boardwright_catalogue)
    endif()
    if(ARG_BUS)
        find_program(QV_DBUS_RUN_SESSION dbus-run-session REQUIRED)
        set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${QV_DBUS_RUN_SESSION} --)
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

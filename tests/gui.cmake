# Tests of the real window. The Qt runtime's own tests run on Qt's offscreen platform; the
# end-to-end tests start an X server and a window manager of their own.
# Qt and fontconfig keep allocations to the end of the process; LeakSanitizer would report
# them as leaks, so these tests (and the program they start) run without leak detection.
if(NOT TARGET zorabo_qt)
    return()
endif()
set(zorabo_gui_environment ASAN_OPTIONS=detect_leaks=0)

add_executable(qt_runtime_test
    gui/offscreen_main.cpp
    gui/expiry_schedule_test.cpp
    gui/form_fit_test.cpp
    gui/key_state_test.cpp
    gui/runtime_events_test.cpp
    gui/runtime_loop_test.cpp
)
target_include_directories(qt_runtime_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/runtime)
target_link_libraries(qt_runtime_test PRIVATE zorabo_qt zorabo_ui Qt6::Test GTest::gtest GTest::gmock)
gtest_discover_tests(qt_runtime_test DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${zorabo_gui_environment}" TIMEOUT 60)

# End to end: the real program on Xvfb with openbox, driven by xdotool.
add_executable(e2e_test
    gui/desktop_ends_test.cpp
    gui/e2e_test.cpp
    gui/session_manager.cpp
)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SESSION_MANAGEMENT REQUIRED IMPORTED_TARGET sm ice)
target_link_libraries(e2e_test PRIVATE zorabo_test_support GTest::gtest_main GTest::gmock
    PkgConfig::SESSION_MANAGEMENT)
target_compile_definitions(e2e_test PRIVATE
    ZORABO_PROGRAM="$<TARGET_FILE:zorabo>"
    ZORABO_BUILD_FOLDER="${CMAKE_BINARY_DIR}"
    ZORABO_CMAKE="${CMAKE_COMMAND}")
gtest_discover_tests(e2e_test DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${zorabo_gui_environment}" TIMEOUT 120)

# What a desktop reads: the desktop entry and the AppStream metainfo.
add_test(NAME desktop_entry_is_valid
    COMMAND desktop-file-validate ${CMAKE_BINARY_DIR}/org.zorabo.Zorabo.desktop)
add_test(NAME metainfo_is_valid
    COMMAND appstreamcli validate --no-net ${PROJECT_SOURCE_DIR}/assets/org.zorabo.Zorabo.metainfo.xml)

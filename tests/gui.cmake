# SPDX-License-Identifier: GPL-3.0-or-later
# Tests of the real window. The Qt runtime's own tests run on Qt's offscreen platform; the
# end-to-end tests start an X server and a window manager of their own.
# Qt and fontconfig keep allocations to the end of the process; LeakSanitizer would report
# them as leaks, so these tests (and the program they start) run without leak detection.
if(NOT TARGET zorabo_qt)
    return()
endif()
zorabo_find_package(Qt6 COMPONENTS Widgets Test)
set(zorabo_gui_environment ASAN_OPTIONS=detect_leaks=0)

add_executable(qt_runtime_test
    gui/offscreen_main.cpp
    gui/accessibility_test.cpp
    gui/drops_test.cpp
    gui/expiry_schedule_test.cpp
    gui/form_colours_test.cpp
    gui/form_fit_test.cpp
    gui/form_label_test.cpp
    gui/key_bursts_test.cpp
    gui/key_state_test.cpp
    gui/qt_messages_test.cpp
    gui/runtime_events_test.cpp
    gui/runtime_loop_test.cpp
    gui/screen_units_test.cpp
    gui/stopwatch_icon_test.cpp
    gui/wall_clock_trigger_test.cpp
    gui/x11_activation_test.cpp
)
target_include_directories(qt_runtime_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/runtime
    ${CMAKE_CURRENT_LIST_DIR}/support)
target_link_libraries(qt_runtime_test PRIVATE zorabo_qt zorabo_program zorabo_ui Qt6::Test GTest::gtest GTest::gmock)
gtest_discover_tests(qt_runtime_test DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${zorabo_gui_environment}" TIMEOUT 60 LABELS qt)

# The form's texts drawn on a screen scaled to twice the size.
add_test(NAME FormFit.AtScale2 COMMAND qt_runtime_test --gtest_filter=FormFit.*)
set_tests_properties(FormFit.AtScale2 PROPERTIES
    ENVIRONMENT "${zorabo_gui_environment};QT_SCALE_FACTOR=2" TIMEOUT 60 LABELS qt)
# The form's colours at scales below and above 1.
foreach(scale 0.5 0.75 2)
    string(REPLACE "." "_" name ${scale})
    add_test(NAME FormColours.AtScale${name} COMMAND qt_runtime_test --gtest_filter=FormColours.*)
    set_tests_properties(FormColours.AtScale${name} PROPERTIES
        ENVIRONMENT "${zorabo_gui_environment};QT_SCALE_FACTOR=${scale}" TIMEOUT 60 LABELS qt)
endforeach()

# End to end: the real program on Xvfb with openbox, driven by xdotool.
add_executable(e2e_test
    gui/desktop_ends_test.cpp
    gui/e2e_test.cpp
    gui/edges_test.cpp
    gui/key_chords_test.cpp
    gui/notification_test.cpp
    gui/scaled_screen_test.cpp
    gui/screen_reader_test.cpp
    gui/session_manager.cpp
    gui/sleep_inhibit_test.cpp
    gui/unreachable_display_test.cpp
    gui/wayland_session.cpp
    gui/wayland_test.cpp
    gui/window_managers_test.cpp
)
zorabo_pkg_check_modules(SESSION_MANAGEMENT IMPORTED_TARGET sm ice)
# The Wayland tests ask the compositor whether it is up through its globals' lister:
# wayland-info (wayland-utils) or, before Weston 11, weston-info.
find_program(ZORABO_WAYLAND_INFO NAMES wayland-info weston-info)
target_link_libraries(e2e_test PRIVATE zorabo_test_support GTest::gtest_main GTest::gmock
    PkgConfig::SESSION_MANAGEMENT)
target_compile_definitions(e2e_test PRIVATE
    ZORABO_PROGRAM="$<TARGET_FILE:zorabo>"
    ZORABO_BUILD_FOLDER="${CMAKE_BINARY_DIR}"
    ZORABO_CMAKE="${CMAKE_COMMAND}"
    ZORABO_QT_PLUGINS="${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}"
    ZORABO_TEST_PLUGINS="${CMAKE_BINARY_DIR}/test-plugins"
    ZORABO_ATSPI_PROBE="${CMAKE_CURRENT_LIST_DIR}/gui/atspi_probe.py"
    ZORABO_WAYLAND_INFO="${ZORABO_WAYLAND_INFO}")
add_dependencies(e2e_test zorabo_scripted_input)
# Each test runs an X server, a window manager and the program at once: two processors'
# worth, so that a parallel run does not start more of them than the machine can drive.
gtest_discover_tests(e2e_test DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${zorabo_gui_environment}" TIMEOUT 120 LABELS e2e PROCESSORS 2)

# What a desktop reads: the desktop entry and the AppStream metainfo.
add_test(NAME desktop_entry_is_valid
    COMMAND desktop-file-validate ${CMAKE_BINARY_DIR}/org.zorabo.Zorabo.desktop)
# Nothing but pedantic hints. AppStream before 1.0 (Debian 12) does not know the developer
# element yet that 1.0 asks for: an unknown tag is only a hint here.
add_test(NAME metainfo_is_valid
    COMMAND appstreamcli validate --no-net --strict --override=unknown-tag=pedantic
        ${CMAKE_BINARY_DIR}/org.zorabo.Zorabo.metainfo.xml)
set_tests_properties(desktop_entry_is_valid metainfo_is_valid PROPERTIES LABELS package)

# A scripted input device that the Wayland tests load into the program, where the
# headless compositor has no input of its own.
add_library(zorabo_scripted_input MODULE gui/scripted_input.cpp)
set_target_properties(zorabo_scripted_input PROPERTIES
    AUTOMOC ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-plugins/generic)
target_link_libraries(zorabo_scripted_input PRIVATE Qt6::Widgets Qt6::Test)

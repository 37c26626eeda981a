# SPDX-License-Identifier: GPL-3.0-or-later
# What the end-to-end and the sound tests share: child processes, an X session of their own
# with a window manager, a sound server of their own and its recording, the startup
# messages a launcher hears, and the real program driven through its window.
set(support_dir ${CMAKE_CURRENT_LIST_DIR}/support)
if(NOT TARGET zorabo_qt)
    return()
endif()
add_library(zorabo_test_support STATIC
    ${support_dir}/child_process.cpp
    ${support_dir}/notification_server.cpp
    ${support_dir}/sink_recording.cpp
    ${support_dir}/sleep_keeper.cpp
    ${support_dir}/sound_server.cpp
    ${support_dir}/startup_messages.cpp
    ${support_dir}/timer_under_test.cpp
    ${support_dir}/x_session.cpp
)
target_include_directories(zorabo_test_support PUBLIC ${support_dir})
# The startup-notification messages on the root window, heard as a launcher does.
zorabo_pkg_check_modules(XCB IMPORTED_TARGET xcb)
target_link_libraries(zorabo_test_support PUBLIC zorabo_program zorabo_wave_file Qt6::Gui
    PkgConfig::XCB)
target_compile_definitions(zorabo_test_support PRIVATE
    ZORABO_PROGRAM="$<TARGET_FILE:zorabo>"
    ZORABO_SLEEP_KEEPER="${support_dir}/sleep_keeper.py"
    ZORABO_ARTIFACT_FOLDER="${CMAKE_BINARY_DIR}/gui-artifacts")
add_dependencies(zorabo_test_support zorabo)
# What XFCE's power manager is told of the test's X server's monitor.
add_library(zorabo_dpms_capable MODULE ${support_dir}/dpms_capable.cpp)
# It is loaded into a program built without the sanitizers, whose runtimes must come first.
target_compile_options(zorabo_dpms_capable PRIVATE -fno-sanitize=all)
target_link_options(zorabo_dpms_capable PRIVATE -fno-sanitize=all)
target_compile_definitions(zorabo_test_support PRIVATE
    ZORABO_DPMS_CAPABLE="$<TARGET_FILE:zorabo_dpms_capable>")
add_dependencies(zorabo_test_support zorabo_dpms_capable)

# The real window: the forms runtime on Qt Widgets, the program's executable, its icon
# files and what a desktop needs to find it.
target_sources(zorabo_qt PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/application_setup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/control_widgets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/desktop_ends.cpp
    ${CMAKE_CURRENT_LIST_DIR}/entry_field.cpp
    ${CMAKE_CURRENT_LIST_DIR}/expiry_schedule.cpp
    ${CMAKE_CURRENT_LIST_DIR}/form_fonts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/form_timer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/form_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/key_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_forms_runtime.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stopwatch_icon.cpp
)
# The X connection the window lives on, watched for its end.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(zorabo_qt PRIVATE PkgConfig::XCB)

# The data folder as seen from the installed executable.
file(RELATIVE_PATH zorabo_data_from_binary
    ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/zorabo)

add_executable(zorabo ${PROJECT_SOURCE_DIR}/src/main.cpp)
target_link_libraries(zorabo PRIVATE zorabo_qt)
target_compile_definitions(zorabo PRIVATE ZORABO_DATA_FROM_BINARY="${zorabo_data_from_binary}")
set_target_properties(zorabo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The icon in the sizes of the hicolor theme, drawn by the same code as the window's icon.
add_executable(zorabo_icon_files ${CMAKE_CURRENT_LIST_DIR}/icon_files_main.cpp)
target_link_libraries(zorabo_icon_files PRIVATE zorabo_qt)
set(zorabo_icon_dir ${CMAKE_BINARY_DIR}/icons)
add_custom_command(
    OUTPUT ${zorabo_icon_dir}/drawn.stamp
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:zorabo_icon_files> ${zorabo_icon_dir}
    COMMAND ${CMAKE_COMMAND} -E touch ${zorabo_icon_dir}/drawn.stamp
    DEPENDS zorabo_icon_files
    COMMENT "Drawing the icon files")
add_custom_target(zorabo_icons ALL DEPENDS ${zorabo_icon_dir}/drawn.stamp)

# Started from a desktop menu, the timer runs in a folder of the user's own, so that its
# settings file lasts between runs. The launcher finds the program relative to itself.
file(RELATIVE_PATH ZORABO_BINARY_FROM_LAUNCHER
    ${CMAKE_INSTALL_FULL_LIBEXECDIR}/zorabo ${CMAKE_INSTALL_FULL_BINDIR}/zorabo)
set(ZORABO_LAUNCHER ${CMAKE_INSTALL_FULL_LIBEXECDIR}/zorabo/zorabo-desktop)
set(zorabo_app_id org.zorabo.Zorabo)
configure_file(${PROJECT_SOURCE_DIR}/assets/zorabo-desktop.in
    ${CMAKE_BINARY_DIR}/zorabo-desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/assets/${zorabo_app_id}.desktop.in
    ${CMAKE_BINARY_DIR}/${zorabo_app_id}.desktop @ONLY)

install(TARGETS zorabo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/zorabo-desktop
    DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/zorabo)
install(FILES ${CMAKE_BINARY_DIR}/${zorabo_app_id}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/${zorabo_app_id}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${zorabo_icon_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
    FILES_MATCHING PATTERN "*.png")
install(FILES ${PROJECT_SOURCE_DIR}/assets/DING.WAV ${PROJECT_SOURCE_DIR}/assets/chime.WAV
    DESTINATION ${CMAKE_INSTALL_DATADIR}/zorabo)

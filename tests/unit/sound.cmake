zorabo_unit_test(sound_test
    ${CMAKE_CURRENT_LIST_DIR}/sound_commands_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wave_info_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sim_sound_backend_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cue_files_test.cpp
)
target_link_libraries(sound_test PRIVATE zorabo_cues)
target_compile_definitions(sound_test PRIVATE ZORABO_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")

target_sources(zorabo_sim PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/sim_sound_backend.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wave_file.cpp
)

target_sources(zorabo_sim PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/sim_input.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sim_runtime.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sim_time.cpp
)

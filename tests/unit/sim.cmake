zorabo_unit_test(sim_test
    ${CMAKE_CURRENT_LIST_DIR}/sim_runtime_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scenario_script_test.cpp
)
target_link_libraries(sim_test PRIVATE zorabo_scenario)

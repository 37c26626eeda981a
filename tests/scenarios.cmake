# One test per scenario script: the whole program played on the simulated runtime.
file(GLOB scenario_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/*.scn)
foreach(script IN LISTS scenario_scripts)
    get_filename_component(scenario ${script} NAME_WE)
    add_test(NAME scenario.${scenario} COMMAND zorabo-scenario ${script})
    # Virtual time makes every script quick; a program that never waits would hang.
    set_tests_properties(scenario.${scenario} PROPERTIES TIMEOUT 120 LABELS scenario)
endforeach()

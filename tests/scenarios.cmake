# SPDX-License-Identifier: GPL-3.0-or-later
# One test per scenario script: the whole program played on the simulated runtime.
set(scenario_scripts
    bad_settings chime entry_fields example focus_cycle full_run held_key interval_keys
    no_settings odd_settings pause_resume position queue_limit queued_ticks quit_key reading_log reading_log_recovery reset save_at_close
    shutdown_sounds wall_clock)
foreach(scenario IN LISTS scenario_scripts)
    add_test(NAME scenario.${scenario}
        COMMAND zorabo-scenario ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/${scenario}.scn)
    # Virtual time makes every script quick; a program that never waits would hang.
    set_tests_properties(scenario.${scenario} PROPERTIES TIMEOUT 120 LABELS scenario)
endforeach()

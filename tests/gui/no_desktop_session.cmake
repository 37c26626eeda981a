# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DPROGRAM=... -DFOLDER=... -P no_desktop_session.cmake
# The timer started where there is no desktop (an ssh session, a container): it says so in
# one line naming what it looked for, exits with 1 rather than aborting, and leaves nothing
# behind in its working folder (no core file, no settings file).
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
        --unset=QT_QPA_PLATFORM ${PROGRAM}
    WORKING_DIRECTORY ${FOLDER}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
if(NOT result STREQUAL "1")
    message(FATAL_ERROR "exit status ${result}, not 1; standard error:\n${errors}")
endif()
string(REGEX MATCHALL "[^\n]*\n" lines "${errors}")
list(LENGTH lines line_count)
if(NOT output STREQUAL "" OR NOT line_count EQUAL 1 OR NOT errors MATCHES "desktop session"
   OR NOT errors MATCHES "DISPLAY" OR NOT errors MATCHES "WAYLAND_DISPLAY")
    message(FATAL_ERROR "not the one line naming DISPLAY and WAYLAND_DISPLAY:\n"
        "standard output:\n${output}\nstandard error:\n${errors}")
endif()
file(GLOB left ${FOLDER}/*)
if(left)
    message(FATAL_ERROR "left in its working folder: ${left}")
endif()

# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: built as the README says, checked by lintian, installed with dpkg into a
# root of the test's own, started from its desktop entry on an X server of its own, and
# removed. Skipped where the packaging tools are not installed.
add_test(NAME debian_package
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/package/package_test.sh ${PROJECT_SOURCE_DIR}
        ${CMAKE_BINARY_DIR}/package-test ${CMAKE_BINARY_DIR}/gui-artifacts/package-started.png)
set_tests_properties(debian_package PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 1800 LABELS package PROCESSORS 4 ENVIRONMENT PACKAGE_JOBS=4)

# The packages tools/setup.sh installs, as this Debian release names them.
add_test(NAME setup_names_this_release
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/package/setup_names_test.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(setup_names_this_release PROPERTIES SKIP_RETURN_CODE 77 LABELS package)

# The README's Quick start on a fresh minimal root of a Debian release made by debootstrap, in
# a chroot: its install line, make run (the window shown on an X server of the test's own) and
# make test. Takes many minutes and downloads every package the tests need, so it is there only
# when asked, for one release or both: make test FRESH_DEBIAN=12, 13 or "12 13". Skipped where
# not run as root or where debootstrap or the archive is missing.
set(ZORABO_FRESH_DEBIAN_TEST OFF CACHE STRING
    "Debian releases to test the Quick start on, each on a fresh root (12, 13; slow), or OFF")
if(ZORABO_FRESH_DEBIAN_TEST)
    string(REPLACE " " ";" releases "${ZORABO_FRESH_DEBIAN_TEST}")
    foreach(release IN LISTS releases)
        if(NOT release MATCHES "^(12|13)$")
            message(FATAL_ERROR
                "ZORABO_FRESH_DEBIAN_TEST names Debian releases, 12 or 13, not ${release}")
        endif()
        add_test(NAME fresh_debian_${release}_quick_start
            COMMAND ${CMAKE_CURRENT_LIST_DIR}/package/fresh_debian_test.sh ${PROJECT_SOURCE_DIR}
                ${CMAKE_BINARY_DIR}/fresh-debian-${release} ${release}
                ${CMAKE_BINARY_DIR}/gui-artifacts/fresh-debian-${release}-make-run.png)
        set_tests_properties(fresh_debian_${release}_quick_start PROPERTIES
            SKIP_RETURN_CODE 77 TIMEOUT 5400 LABELS package PROCESSORS 4
            ENVIRONMENT FRESH_JOBS=4)
    endforeach()
endif()

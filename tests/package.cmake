# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: built as the README says, checked by lintian, installed with dpkg into a
# root of the test's own, started from its desktop entry on an X server of its own, and
# removed. Skipped where the packaging tools are not installed.
add_test(NAME debian_package
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/package/package_test.sh ${PROJECT_SOURCE_DIR}
        ${CMAKE_BINARY_DIR}/package-test ${CMAKE_BINARY_DIR}/gui-artifacts/package-started.png)
set_tests_properties(debian_package PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 1800 LABELS package PROCESSORS 4 ENVIRONMENT PACKAGE_JOBS=4)

# The README's Quick start on a fresh minimal Debian 12 root made by debootstrap, in a chroot:
# its install line and then make test. Takes many minutes and downloads every package the
# tests need, so it is there only when asked: make test FRESH_DEBIAN=ON. Skipped where not run
# as root or where debootstrap or the archive is missing.
option(ZORABO_FRESH_DEBIAN_TEST "Test the Quick start on a fresh Debian 12 root (slow)" OFF)
if(ZORABO_FRESH_DEBIAN_TEST)
    add_test(NAME fresh_debian_quick_start
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/package/fresh_debian_test.sh ${PROJECT_SOURCE_DIR}
            ${CMAKE_BINARY_DIR}/fresh-debian)
    set_tests_properties(fresh_debian_quick_start PROPERTIES
        SKIP_RETURN_CODE 77 TIMEOUT 5400 LABELS package PROCESSORS 4
        ENVIRONMENT FRESH_JOBS=4)
endif()

# The Debian package: built as the README says, checked by lintian, installed with dpkg into a
# root of the test's own, started from its desktop entry on an X server of its own, and
# removed. Skipped where the packaging tools are not installed.
add_test(NAME debian_package
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/package/package_test.sh ${PROJECT_SOURCE_DIR}
        ${CMAKE_BINARY_DIR}/package-test ${CMAKE_BINARY_DIR}/gui-artifacts/package-started.png)
set_tests_properties(debian_package PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 900 LABELS package PROCESSORS 4 ENVIRONMENT PACKAGE_JOBS=4)

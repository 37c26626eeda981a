#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# test-summary.sh RESULTS...: one line counting the tests in CTest's JUnit result files
# (ctest --output-junit), "tests: 301 passed, 0 failed", with the skipped ones after it where
# there are any. Fails where a test failed or a file is missing (its tests did not run).
set -u
passed=0
failed=0
skipped=0
status=0
# The count NAME="N" of the file's test suite, on a line of its own at the top.
count() {
    sed -n "s/^[[:space:]]*$1=\"\([0-9]*\)\".*/\1/p" "$2" | head -n 1
}
for results in "$@"; do
    if [ ! -f "$results" ]; then
        echo "no test results in $results: those tests did not run"
        status=1
        continue
    fi
    tests=$(count tests "$results")
    failures=$(count failures "$results")
    not_run=$(($(count skipped "$results") + $(count disabled "$results")))
    passed=$((passed + tests - failures - not_run))
    failed=$((failed + failures))
    skipped=$((skipped + not_run))
done
[ "$failed" -eq 0 ] || status=1
line="tests: $passed passed, $failed failed"
[ "$skipped" -eq 0 ] || line="$line, $skipped skipped"
echo "$line"
exit $status

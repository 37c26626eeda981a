#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# test-summary.sh RESULTS...: one line counting the tests in CTest's JUnit result files
# (ctest --output-junit), "tests: 301 passed, 0 failed", with the skipped ones after it where
# there are any. Fails where a test failed, or where a file cannot be counted: missing (its
# tests did not run), unreadable, empty, cut short or not CTest's JUnit results (a full disk
# leaves such a file), each named.
set -u
passed=0
failed=0
skipped=0
uncounted=()
# The count NAME="N" of the file's test suite, on a line of its own at the top; nothing where
# there is no such number.
count() {
    sed -n "s/^[[:space:]]*$1=\"\([0-9][0-9]*\)\".*/\1/p" "$2" | head -n 1
}
# How many of the file's test cases have the attributes given (any text, for all of them);
# a test's output cannot open a tag, its "<" is written as "&lt;".
cases() {
    grep -o '<testcase [^>]*>' "$2" | grep -c -- "$1"
}
# Why the results file cannot be counted, or nothing where it can.
unreadable() {
    if [ ! -f "$1" ]; then
        echo "no test results: those tests did not run"
    elif [ ! -r "$1" ]; then
        echo "cannot be read"
    elif [ ! -s "$1" ]; then
        echo "is empty"
    elif ! grep -q '^<testsuite[[:space:]]' "$1"; then
        echo "is not CTest's JUnit results"
    elif [ -z "$(count tests "$1")" ] || [ -z "$(count failures "$1")" ] ||
        [ -z "$(count skipped "$1")" ] || [ -z "$(count disabled "$1")" ]; then
        echo "has no count of its tests"
    elif [ "$(sed -n '/[^[:space:]]/h; ${x;p}' "$1")" != "</testsuite>" ]; then
        echo "is cut short"
    elif [ "$(cases '' "$1")" -ne "$(count tests "$1")" ] ||
        [ "$(cases ' status="fail"' "$1")" -ne "$(count failures "$1")" ]; then
        echo "counts other tests than it holds"
    fi
}
for results in "$@"; do
    why=$(unreadable "$results")
    if [ -n "$why" ]; then
        echo "$results $why"
        uncounted+=("$results")
        continue
    fi
    tests=$(count tests "$results")
    failures=$(count failures "$results")
    not_run=$(($(count skipped "$results") + $(count disabled "$results")))
    passed=$((passed + tests - failures - not_run))
    failed=$((failed + failures))
    skipped=$((skipped + not_run))
done
line="tests: $passed passed, $failed failed"
[ "$skipped" -eq 0 ] || line="$line, $skipped skipped"
[ ${#uncounted[@]} -eq 0 ] || line="$line; not counted: ${uncounted[*]}"
echo "$line"
[ "$failed" -eq 0 ] && [ ${#uncounted[@]} -eq 0 ]

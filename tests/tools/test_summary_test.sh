#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# test_summary_test.sh SUMMARY CMAKE CTEST SCRATCH
# The test summary on result files written by CTest itself (a small project of passing, failing
# and skipped tests) and on files it cannot count: each of those is named and fails the summary,
# while the good file beside it is still counted.
set -u
summary=$1 cmake=$2 ctest=$3 scratch=$4
rm -rf "$scratch"
mkdir -p "$scratch/passing" "$scratch/mixed"
cd "$scratch" || exit 1

# The results of a CTest project of the tests given, as ctest --output-junit writes them.
results_of() {
    "$cmake" -S "$1" -B "$1/build" >/dev/null || exit 1
    (cd "$1/build" && "$ctest" --output-junit results.xml >/dev/null 2>&1)
    cp "$1/build/results.xml" "$1.xml"
}
cat >passing/CMakeLists.txt <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(passing NONE)
enable_testing()
add_test(NAME plain COMMAND true)
# Output that looks like the counts: only the suite's own count.
add_test(NAME looks_like_counts COMMAND printf "\ttests=\"9\"\n<testcase status=\"fail\">\n")
CMAKE
cat >mixed/CMakeLists.txt <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(mixed NONE)
enable_testing()
add_test(NAME passes COMMAND true)
add_test(NAME fails COMMAND false)
add_test(NAME skipped COMMAND sh -c "exit 77")
set_tests_properties(skipped PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME disabled COMMAND true)
set_tests_properties(disabled PROPERTIES DISABLED ON)
CMAKE
results_of passing
results_of mixed

failures=0
# check NAME EXPECTED-STATUS EXPECTED-LAST-LINE EXPECTED-LINE-OR-NOTHING FILES...
check() {
    local name=$1 status=$2 last=$3 line=$4
    shift 4
    local output rc
    output=$("$summary" "$@")
    rc=$?
    if [ "$rc" -ne "$status" ] || [ "$(echo "$output" | tail -n 1)" != "$last" ] ||
        { [ -n "$line" ] && ! echo "$output" | grep -qxF -- "$line"; }; then
        echo "FAILED: $name: exit $rc (not $status), said:"
        echo "$output" | sed 's/^/    /'
        failures=$((failures + 1))
    fi
}

check "the passing tests of two files add up" 0 "tests: 4 passed, 0 failed" "" \
    passing.xml passing.xml
check "a failed test fails the summary; skipped and disabled ones are counted apart" \
    1 "tests: 3 passed, 1 failed, 2 skipped" "" passing.xml mixed.xml

# Each file that cannot be counted, beside one that can.
half=$(($(wc -c <passing.xml) / 2))
head -c "$half" passing.xml >cut-short.xml
head -n 10 passing.xml >header-only.xml
: >empty.xml
echo "Segmentation fault" >not-results.xml
cat >other-junit.xml <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="1" failures="0" disabled="0" errors="0" name="AllTests">
  <testsuite name="Suite" tests="1" failures="0" disabled="0" skipped="0" errors="0">
    <testcase name="Case" status="run" result="completed" classname="Suite" />
  </testsuite>
</testsuites>
XML
sed 's/^\(\s*tests="\)[0-9]*"/\1999"/' passing.xml >miscounted.xml
sed 's/^\(\s*failures="\)[0-9]*"/\1x"/' passing.xml >no-count.xml
while read -r file why; do
    check "$file $why" 1 "tests: 2 passed, 0 failed; not counted: $file" "$file $why" \
        passing.xml "$file"
done <<'TABLE'
missing.xml no test results: those tests did not run
empty.xml is empty
cut-short.xml is cut short
header-only.xml is cut short
not-results.xml is not CTest's JUnit results
other-junit.xml is not CTest's JUnit results
miscounted.xml counts other tests than it holds
no-count.xml has no count of its tests
TABLE
if [ "$(id -u)" -ne 0 ]; then  # root reads every file
    cp passing.xml unreadable.xml
    chmod 000 unreadable.xml
    check "unreadable" 1 "tests: 2 passed, 0 failed; not counted: unreadable.xml" \
        "unreadable.xml cannot be read" passing.xml unreadable.xml
fi
[ "$failures" -eq 0 ] || exit 1
echo "every case as expected"

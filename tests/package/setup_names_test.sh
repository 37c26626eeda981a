#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# setup_names_test.sh SOURCE-TREE
# What tools/setup.sh installs is named as the running Debian release names it: apt knows
# every name of both its lists, and the sanitizer runtime is that of the clang installed.
# Exits 77 (skipped) where apt has no package lists or clang is not installed.
set -u
# shellcheck source=script_ends.sh
. "$(dirname "$0")/script_ends.sh"
shopt -s nullglob
lists=(/var/lib/apt/lists/*_Packages*)
[ ${#lists[@]} -gt 0 ] || skip "apt has no package lists (apt-get update)"
command -v clang >/dev/null || skip "clang is not installed"

names=$("$1/tools/setup.sh" --list test) || fail "tools/setup.sh --list test failed"
run_names=$("$1/tools/setup.sh" --list run) || fail "tools/setup.sh --list run failed"
[ -n "$run_names" ] || fail "no package to build and run the timer"
# Every name of the run list is one of the whole list's, which installs it first.
[ "$(echo "$names" | head -n "$(echo "$run_names" | wc -l)")" = "$run_names" ] ||
    fail "the whole list does not begin with the run list"

unknown=()
for name in $names; do
    apt-cache policy "$name" | grep -q 'Candidate: [^(]' || unknown+=("$name")
done
[ ${#unknown[@]} -eq 0 ] || fail "no package of that name on this release: ${unknown[*]}"

major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
[ -n "$major" ] || fail "no version read from clang --version"
runtimes=$(echo "$names" | grep '^libclang-rt-' | xargs)
[ "$runtimes" = "libclang-rt-$major-dev" ] ||
    fail "clang is $major, and the sanitizer runtimes named are: ${runtimes:-none}"
echo "$(echo "$names" | wc -l) packages, all known to apt; clang $major, $runtimes"

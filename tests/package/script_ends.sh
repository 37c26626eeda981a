# SPDX-License-Identifier: GPL-3.0-or-later
# How the package tests end early, sourced by each: skipped (77, as ctest takes it) or failed.
skip() {
    echo "SKIPPED: $1"
    exit 77
}
fail() {
    echo "FAILED: $1"
    exit 1
}

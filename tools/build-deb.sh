#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# build-deb.sh [FOLDER]: builds the Debian package of this source tree with dpkg-buildpackage.
# The build runs in a copy of the tree inside FOLDER (build/deb unless given), so that the
# tree itself stays clean; the package, its debug symbols and the build record land in FOLDER.
set -euo pipefail
source_tree=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$source_tree/build/deb}
mkdir -p "$out"
out=$(cd "$out" && pwd)
copy=$out/zorabo

rm -rf "$copy"
"$source_tree/tools/copy-tree.sh" "$source_tree" "$copy"

cd "$copy"
export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-parallel=$(nproc)}
dpkg-buildpackage --build=binary --no-sign

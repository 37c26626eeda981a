#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# build-deb.sh [FOLDER]: builds the Debian source package of this source tree and its binary
# package from it with dpkg-buildpackage, as Debian's builders do. The build runs in a copy
# of the tree inside FOLDER (build/deb unless given), named as the source package wants its
# folder (zorabo-VERSION), so that the tree itself stays clean; the source package (.dsc and
# its tarball), the binary package, its debug symbols and the build records land in FOLDER.
set -euo pipefail
source_tree=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$source_tree/build/deb}
mkdir -p "$out"
out=$(cd "$out" && pwd)
version=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$source_tree/debian/changelog")
[ -n "$version" ] || {
    echo "$0: no version in debian/changelog" >&2
    exit 1
}
copy=$out/zorabo-$version

rm -rf "$copy"
"$source_tree/tools/copy-tree.sh" "$source_tree" "$copy"

cd "$copy"
export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-parallel=$(nproc)}
dpkg-buildpackage --build=full --no-sign

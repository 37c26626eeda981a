#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# copy-tree.sh SOURCE-TREE FOLDER: copies what is in the source tree into FOLDER: in a git
# checkout the tracked files still there and the new ones git does not ignore, elsewhere
# everything but build/.
set -euo pipefail
mkdir -p "$2"
cd "$1"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do
            [ -e "$file" ] && printf '%s\0' "$file"
        done | tar --null -T - -cf - | tar -C "$2" -xf -
else
    tar --exclude=./build -cf - . | tar -C "$2" -xf -
fi

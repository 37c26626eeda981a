#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# fresh_debian_test.sh SOURCE-TREE SCRATCH-FOLDER
# The README's Quick start on a fresh minimal Debian 12: debootstraps a root into
# SCRATCH-FOLDER, copies the source tree in (what git has of it, without build/), and in a
# chroot there runs the Quick start's install line and then `make test`. Takes many minutes
# and downloads every package the build and the tests need. Exits 77 (skipped) where it is
# not run as root, debootstrap is not installed or the archive cannot be reached.
set -u
source_tree=$(cd "$1" && pwd)
scratch=$(realpath -m "$2")

# shellcheck source=script_ends.sh
. "$(dirname "$0")/script_ends.sh"
[ "$scratch" != / ] || fail "the scratch folder cannot be /"
[ "$(id -u)" -eq 0 ] || skip "debootstrap and chroot need root"
command -v debootstrap >/dev/null || skip "debootstrap is not installed"

# The archive this machine installs its own packages from.
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p; s/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) bookworm .*/\2/p' \
    /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null | grep -v security | head -n 1)
[ -n "$mirror" ] || skip "no Debian archive in this machine's apt sources"

# The Quick start's lines: its install line, run as root (where there is no sudo), and
# `make test`. `make run` would wait for a window that a chroot cannot show.
readme_lines=$(sed -n '/^## Quick start/,/^## /p' "$source_tree/README.md" |
    awk '/^```/ {inside = !inside; next} inside')
install_line=$(echo "$readme_lines" | sed -n 's/^\(sudo \)\{0,1\}\(apt-get .*\)/\2/p')
[ -n "$install_line" ] || fail "the README's Quick start has no apt-get line"
echo "$readme_lines" | grep -qx 'make test' || fail "the README's Quick start has no make test"

root=$scratch/root
mounted=()
cleanup() {
    local index
    for ((index = ${#mounted[@]} - 1; index >= 0; index--)); do
        umount "${mounted[index]}" 2>/dev/null || umount -l "${mounted[index]}"
    done
}
trap cleanup EXIT
# Every file system mounted in the root is one of its own: removing the root never reaches
# into the machine's.
mount_own() { # type options where
    mount -t "$1" -o "$2" "$1" "$3" && mounted+=("$3")
}

# Never remove a folder with file systems still mounted in it.
if grep -q " $(realpath -m "$scratch")/" /proc/mounts; then
    fail "file systems are still mounted under $scratch"
fi
rm -rf "$scratch"
mkdir -p "$scratch"
echo "== debootstrap bookworm from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$scratch/debootstrap.log" 2>&1 || {
    tail -20 "$scratch/debootstrap.log"
    if grep -qiE 'release file|resolv' "$scratch/debootstrap.log"; then
        skip "the archive $mirror cannot be reached"
    fi
    fail "debootstrap failed (log: $scratch/debootstrap.log)"
}
cp /etc/resolv.conf "$root/etc/resolv.conf"

echo "== copying the source tree"
"$source_tree/tools/copy-tree.sh" "$source_tree" "$root/root/zorabo"

mount_own proc nosuid,nodev,noexec "$root/proc" || fail "could not mount proc"
mount_own sysfs ro,nosuid,nodev,noexec "$root/sys" || fail "could not mount sysfs"
mkdir -p "$root/dev/pts" "$root/dev/shm"
mount_own devpts newinstance,ptmxmode=0666 "$root/dev/pts" || fail "could not mount devpts"
mount_own tmpfs mode=1777 "$root/dev/shm" || fail "could not mount /dev/shm"
mount_own tmpfs mode=1777 "$root/tmp" || fail "could not mount /tmp"

echo "== in the chroot: $install_line"
in_root() {
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive bash -c "$1"
}
in_root "$install_line" >"$scratch/install.log" 2>&1 || {
    tail -20 "$scratch/install.log"
    fail "the README's install line failed"
}
echo "== in the chroot: make test"
in_root "cd /root/zorabo && make test JOBS=${FRESH_JOBS:-4}" >"$scratch/make-test.log" 2>&1
status=$?
tail -5 "$scratch/make-test.log"
[ $status -eq 0 ] || fail "make test failed in a fresh Debian 12 (log: $scratch/make-test.log)"
tail -1 "$scratch/make-test.log" | grep -qE '^tests: [0-9]+ passed, 0 failed' ||
    fail "make test did not end with its count of the tests"
echo "The README's Quick start passes on a fresh minimal Debian 12."

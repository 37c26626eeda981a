#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# fresh_debian_test.sh SOURCE-TREE SCRATCH-FOLDER RELEASE SCREENSHOT
# The README's Quick start on a fresh minimal Debian RELEASE (12 or 13): debootstraps a root
# into SCRATCH-FOLDER, copies the source tree in (what git has of it, without build/), and in
# a chroot there runs the Quick start's lines in their order: the install line, `make run`
# and `make test`. `make run` shows its window on an X server of the test's own outside the
# root, whose socket is bound in; the window is taken a SCREENSHOT of and the timer ended,
# and `make run` must have installed exactly what the timer's packages pull in, none of the
# tests'. Then `make deb`, as a packager there runs it, must install exactly the package
# build's Build-Depends and build the source package beside the binary one. The tests'
# packages that `make test` adds must leave the user services every login starts as they
# were. Takes many minutes and downloads every package. Exits 77 (skipped)
# where it is not run as root, debootstrap or the X tools are not installed or the archive
# cannot be reached.
set -u
source_tree=$(cd "$1" && pwd)
scratch=$(realpath -m "$2")
release=$3
screenshot=$4

# shellcheck source=script_ends.sh
. "$(dirname "$0")/script_ends.sh"
case $release in
12) codename=bookworm ;;
13) codename=trixie ;;
*) fail "no Debian release $release: 12 or 13" ;;
esac
[ "$scratch" != / ] || fail "the scratch folder cannot be /"
[ "$(id -u)" -eq 0 ] || skip "debootstrap and chroot need root"
for tool in debootstrap Xvfb xdotool import; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

# The archives this machine installs its own packages from: the release's and the security
# updates'.
sources=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p; s/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) .*/\2/p' \
    /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null)
mirror=$(echo "$sources" | grep -v -e security -e '^$' | head -n 1)
security=$(echo "$sources" | grep security | head -n 1)
[ -n "$mirror" ] || skip "no Debian archive in this machine's apt sources"

# The Quick start's lines: its install line, run as root (where there is no sudo), then
# `make run` and `make test`, in the README's order.
readme_lines=$(sed -n '/^## Quick start/,/^## /p' "$source_tree/README.md" |
    awk '/^```/ {inside = !inside; next} inside')
install_line=$(echo "$readme_lines" | sed -n 's/^\(sudo \)\{0,1\}\(apt-get .*\)/\2/p')
[ -n "$install_line" ] || fail "the README's Quick start has no apt-get line"
[ "$(echo "$readme_lines" | grep -x 'make run\|make test' | xargs)" = "make run make test" ] ||
    fail "the README's Quick start has not make run and then make test"

root=$scratch/root
mounted=()
processes=()
cleanup() {
    local index
    for process in "${processes[@]}"; do
        kill "$process" 2>/dev/null
        wait "$process" 2>/dev/null
    done
    for ((index = ${#mounted[@]} - 1; index >= 0; index--)); do
        umount "${mounted[index]}" 2>/dev/null || umount -l "${mounted[index]}"
    done
}
trap cleanup EXIT
# Every file system mounted in the root is one of its own or the one X socket bound in:
# removing the root never reaches into the machine's.
mount_own() { # type options where
    mount -t "$1" -o "$2" "$1" "$3" && mounted+=("$3")
}
step_started=$SECONDS
step() {
    echo "== $1 (after $((SECONDS - step_started)) s)"
}

# Never remove a folder with file systems still mounted in it.
if grep -q " $scratch/" /proc/mounts; then
    fail "file systems are still mounted under $scratch"
fi
rm -rf "$scratch"
mkdir -p "$scratch"
step "debootstrap $codename from $mirror"
debootstrap --variant=minbase "$codename" "$root" "$mirror" >"$scratch/debootstrap.log" 2>&1 || {
    tail -20 "$scratch/debootstrap.log"
    if grep -qiE 'release file|resolv' "$scratch/debootstrap.log"; then
        skip "the archive $mirror cannot be reached"
    fi
    fail "debootstrap failed (log: $scratch/debootstrap.log)"
}
# The archives a newly installed Debian has: the release, its updates and its security updates.
{
    echo "deb $mirror $codename main"
    echo "deb $mirror $codename-updates main"
    [ -z "$security" ] || echo "deb $security $codename-security main"
} >"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"

step "copying the source tree"
"$source_tree/tools/copy-tree.sh" "$source_tree" "$root/root/zorabo"

mount_own proc nosuid,nodev,noexec "$root/proc" || fail "could not mount proc"
mount_own sysfs ro,nosuid,nodev,noexec "$root/sys" || fail "could not mount sysfs"
mkdir -p "$root/dev/pts" "$root/dev/shm"
mount_own devpts newinstance,ptmxmode=0666 "$root/dev/pts" || fail "could not mount devpts"
mount_own tmpfs mode=1777 "$root/dev/shm" || fail "could not mount /dev/shm"
mount_own tmpfs mode=1777 "$root/tmp" || fail "could not mount /tmp"

in_root() {
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "${@:2}" bash -c "$1"
}
installed() {
    in_root "dpkg-query -W -f='\${db:Status-Abbrev} \${binary:Package}\n'" | awk '$1 == "ii" {print $2}' |
        sed 's/:.*//' | sort
}
# What apt-get said it would download and install, from a log.
sizes() {
    grep -E '^(Need to get|After this operation)' "$1" | sed 's/^/   /'
}

step "in the chroot: $install_line"
in_root "$install_line" >"$scratch/install.log" 2>&1 || {
    tail -20 "$scratch/install.log"
    fail "the README's install line failed"
}

step "in the chroot: make run, on an X server outside it"
# What the timer's packages pull in on this root, by apt's own reckoning.
run_packages=$(in_root "cd /root/zorabo && tools/setup.sh --list run | xargs")
expected=$(in_root "apt-get install -s $run_packages" | sed -n 's/^Inst \([^ ]*\) (.*/\1/p' | sort)
[ -n "$expected" ] || fail "apt installs nothing for the timer's packages: $run_packages"
before=$(installed)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
processes+=($!)
deadline=$((SECONDS + 20))
until grep -qs . "$scratch/display"; do
    [ $SECONDS -lt $deadline ] || fail "the X server did not come up"
    sleep 0.1
done
display=$(head -n 1 "$scratch/display")
socket=/tmp/.X11-unix/X$display
mkdir -p "$root/tmp/.X11-unix"
touch "$root$socket"
mount --bind "$socket" "$root$socket" || fail "could not bind $socket"
mounted+=("$root$socket")
mkdir -p "$root/run/user"
mkdir -m 700 "$root/run/user/0"
in_root "cd /root/zorabo && make run JOBS=${FRESH_JOBS:-4}" DISPLAY=":$display" \
    XDG_RUNTIME_DIR=/run/user/0 >"$scratch/make-run.log" 2>&1 &
make_run=$!
processes=("$make_run" "${processes[@]}")
until window=$(DISPLAY=:$display xdotool search --onlyvisible --class zorabo 2>/dev/null); do
    kill -0 "$make_run" 2>/dev/null || {
        tail -20 "$scratch/make-run.log"
        fail "make run ended without showing the timer's window"
    }
    sleep 0.5
done
window=${window%%$'\n'*}
mkdir -p "$(dirname "$screenshot")"
DISPLAY=:$display import -window root "$screenshot"
timer=$(DISPLAY=:$display xdotool getwindowpid "$window")
[ "$(readlink "/proc/$timer/exe")" = "$root/root/zorabo/build/app/zorabo" ] ||
    fail "the window is $(readlink "/proc/$timer/exe")'s, not the timer's that make run built"
step "the timer's window $window is shown: $screenshot"
kill "$timer"
wait "$make_run"
[ -f "$root/root/zorabo/build/run/QX.INI" ] || fail "the timer ended without saving its settings"
added=$(comm -13 <(echo "$before") <(installed))
[ "$added" = "$expected" ] || {
    echo "installed by make run, not pulled in by the timer's packages:"
    comm -13 <(echo "$expected") <(echo "$added")
    echo "pulled in by the timer's packages, not installed by make run:"
    comm -23 <(echo "$expected") <(echo "$added")
    fail "make run installed other packages than the timer's"
}
echo "   make run installed $(echo "$added" | wc -l) packages for: $run_packages"
sizes "$scratch/make-run.log"

step "in the chroot: make deb"
# What apt would install for the Build-Depends, by its own reckoning, before make deb runs.
build_depends=$(in_root "cd /root/zorabo && apt-get build-dep -s ./" |
    sed -n 's/^Inst \([^ ]*\) (.*/\1/p' | sort)
before=$(installed)
in_root "cd /root/zorabo && make deb" DEB_BUILD_OPTIONS="parallel=${FRESH_JOBS:-4}" \
    >"$scratch/make-deb.log" 2>&1 || {
    tail -20 "$scratch/make-deb.log"
    fail "make deb failed (log: $scratch/make-deb.log)"
}
added=$(comm -13 <(echo "$before") <(installed))
[ "$added" = "$build_depends" ] || {
    echo "installed by make deb, not by the Build-Depends:"
    comm -13 <(echo "$build_depends") <(echo "$added")
    echo "needed by the Build-Depends, not installed by make deb:"
    comm -23 <(echo "$build_depends") <(echo "$added")
    fail "make deb installed other packages than the Build-Depends"
}
shopt -s nullglob
built=("$root"/root/zorabo/build/deb/zorabo_*.dsc "$root"/root/zorabo/build/deb/zorabo_*.deb)
shopt -u nullglob
[ ${#built[@]} -eq 2 ] || fail "make deb did not build one source and one binary package"
echo "   make deb installed $(echo "$added" | grep -c .) packages and built:" \
    "$(basename -a "${built[@]}" | xargs)"
sizes "$scratch/make-deb.log"

step "in the chroot: make test"
# The services every user's login starts: the tests' packages leave them as make run's were.
user_units() { (cd "$root/etc/systemd/user" 2>/dev/null && find . -type l | sort); }
units=$(user_units)
in_root "cd /root/zorabo && make test JOBS=${FRESH_JOBS:-4}" >"$scratch/make-test.log" 2>&1
status=$?
sizes "$scratch/make-test.log"
[ "$(user_units)" = "$units" ] || {
    diff <(echo "$units") <(user_units)
    fail "installing the tests' packages changed the services every login starts"
}
echo "   the services every login starts are those of before:" "$(echo "$units" | xargs)"
tail -n 5 "$scratch/make-test.log"
step "done"
[ $status -eq 0 ] || fail "make test failed in a fresh Debian $release (log: $scratch/make-test.log)"
tail -n 1 "$scratch/make-test.log" | grep -qE '^tests: [0-9]+ passed, 0 failed' ||
    fail "make test did not end with its count of the tests"
echo "The README's Quick start passes on a fresh minimal Debian $release."

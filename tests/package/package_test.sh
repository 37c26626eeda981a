#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# package_test.sh SOURCE-TREE SCRATCH-FOLDER SCREENSHOT
# Builds the Debian source and binary packages the way the README says, unpacks the source
# package and compares it with the tree, has lintian check both, installs the binary one with
# dpkg into a root of its own under SCRATCH-FOLDER (the machine's own package database and
# /usr are never touched), starts the timer from the installed desktop entry on an X server
# of the test's own, and removes the package again. Exits 77 (skipped) where the packaging
# tools or the X tools are not installed.
set -u
source_tree=$1
scratch=$2
screenshot=$3

# shellcheck source=script_ends.sh
. "$(dirname "$0")/script_ends.sh"
for tool in dpkg-buildpackage dpkg-deb lintian fakeroot Xvfb openbox xdotool xprop import; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
missing=$(cd "$source_tree" && dpkg-checkbuilddeps 2>&1) || skip "$missing"

rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
processes=()
cleanup() {
    for process in "${processes[@]}"; do
        kill "$process" 2>/dev/null
        wait "$process" 2>/dev/null
    done
}
trap cleanup EXIT

# Waits up to SECONDS for COMMAND to succeed.
within() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

echo "== building the package"
DEB_BUILD_OPTIONS=parallel=${PACKAGE_JOBS:-4} "$source_tree/tools/build-deb.sh" "$scratch/deb" \
    >"$scratch/build.log" 2>&1 || {
    tail -40 "$scratch/build.log"
    fail "the package did not build (log: $scratch/build.log)"
}
# Built with Debian's compiler flags (dpkg-buildflags: fortified, optimised, format checks),
# which warn where the project's own builds do not.
warnings=$(grep -E '(warning|error): ' "$scratch/build.log" | grep -E '^[^ ]+:[0-9]+:([0-9]+:)? ')
[ -z "$warnings" ] || {
    echo "$warnings"
    fail "the package build warns"
}
shopt -s nullglob
changes=("$scratch"/deb/zorabo_*.changes)
packages=("$scratch"/deb/zorabo_*.deb)
sources=("$scratch"/deb/zorabo_*.dsc)
[ ${#changes[@]} -eq 1 ] && [ ${#packages[@]} -eq 1 ] || fail "no single zorabo package was built"
[ ${#sources[@]} -eq 1 ] || fail "no single zorabo source package was built"
package=${packages[0]}
grep -qx "Architecture: source $(dpkg-deb --field "$package" Architecture)" "${changes[0]}" ||
    fail "the build's changes are not of the source and the binary package"

# The source package unpacks (its files match the .dsc's sums) into the tree it was built from,
dpkg-source -x "${sources[0]}" "$scratch/unpacked" >/dev/null 2>"$scratch/unpack.log" || {
    cat "$scratch/unpack.log"
    fail "the source package does not unpack"
}
"$source_tree/tools/copy-tree.sh" "$source_tree" "$scratch/copied"
# but for git's own files, which a source package leaves out.
files() { (cd "$1" && find . -type f ! -name '.git*' | sort); }
diff <(files "$scratch/copied") <(files "$scratch/unpacked") ||
    fail "the source package has other files than the tree"

echo "== lintian"
lintian --pedantic --info --fail-on error,warning,info,pedantic "${changes[0]}" ||
    fail "lintian finds something in the package"

# Every library the program links comes from a package it depends on; the form's fonts too.
depends=$(dpkg-deb --field "$package" Depends)
echo "Depends: $depends"
names=" $(echo "$depends" | sed -e 's/([^)]*)//g' -e 's/[,|]/ /g') "
dpkg-deb --fsys-tarfile "$package" | tar -xf - -C "$scratch" ./usr/bin/zorabo ./usr/lib
owner_of() { # file library
    local library
    library=$(ldd "$1" | awk -v name="$2" '$1 == name {print $3}')
    { dpkg -S "$library" 2>/dev/null || dpkg -S "$(readlink -f "$library")"; } | cut -d: -f1
}
program=$scratch/usr/bin/zorabo
linked=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$linked" ] || fail "no linked libraries read from the program"
for needed in fonts-ipafont-gothic $(for library in $linked; do owner_of "$program" "$library"; done); do
    [[ $names == *" $needed "* ]] || fail "the package does not depend on $needed"
done

echo "== installing into $scratch/root"
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
in_root() {
    fakeroot dpkg --root="$root" --log="$scratch/dpkg.log" --force-not-root "$@"
}
# The dependencies are this machine's, not the scratch root's.
in_root --force-depends --install "$package" 2>"$scratch/install.log" || {
    cat "$scratch/install.log"
    fail "dpkg could not install the package"
}

desktop_entry=$root/usr/share/applications/org.zorabo.Zorabo.desktop
for file in "$desktop_entry" "$root/usr/share/metainfo/org.zorabo.Zorabo.metainfo.xml" \
    "$root/usr/share/zorabo/DING.WAV" "$root/usr/share/zorabo/chime.WAV" \
    "$root/usr/share/man/man1/zorabo.1.gz"; do
    [ -f "$file" ] || fail "${file#"$root"} is not installed"
done
homepage=$(sed -n 's|.*<url type="homepage">\(.*\)</url>.*|\1|p' \
    "$root/usr/share/metainfo/org.zorabo.Zorabo.metainfo.xml")
[ -n "$homepage" ] && [ "$(dpkg-deb --field "$package" Homepage)" = "$homepage" ] ||
    fail "the package's Homepage is not the metainfo's homepage ($homepage)"
icon=$(sed -n 's/^Icon=//p' "$desktop_entry")
icons=("$root"/usr/share/icons/hicolor/*/apps/"$icon".png)
[ ${#icons[@]} -ge 1 ] || fail "no icon $icon in the hicolor theme"
exec_line=$(sed -n 's/^Exec=//p' "$desktop_entry")
exec_program=${exec_line%% *}
exec_arguments=${exec_line#"$exec_program"}
[ -x "$root$exec_program" ] || fail "the desktop entry's program $exec_program is not installed"

echo "== starting it from its desktop entry"
export HOME=$scratch/home
export XDG_RUNTIME_DIR=$scratch/run
unset XDG_DATA_HOME
# No sound server, and none started on the program's behalf.
export PULSE_SERVER=unix:$scratch/no-sound-server
export PULSE_CLIENTCONFIG=$scratch/pulse-client.conf
echo "autospawn = no" >"$PULSE_CLIENTCONFIG"
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
processes+=($!)
within 20 grep -q . "$scratch/display" || fail "the X server did not come up"
export DISPLAY=:$(head -1 "$scratch/display")
openbox --sm-disable 2>"$scratch/openbox.log" &
processes+=($!)
within 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    fail "the window manager did not come up"

# Pages 1 to 2, a second each, with the chime on.
mkdir -p "$HOME/.local/share/zorabo"
printf '100,100,1,2,1,-1,"00:00"\r\n' >"$HOME/.local/share/zorabo/QX.INI"
# shellcheck disable=SC2086 # the entry's arguments, word by word as the desktop splits them
"$root$exec_program" $exec_arguments >"$scratch/zorabo.log" 2>&1 &
timer=$!
processes=("$timer" "${processes[@]}")
within 60 eval 'xdotool search --onlyvisible --class zorabo >/dev/null' || {
    cat "$scratch/zorabo.log"
    fail "the timer's window did not come up"
}
mkdir -p "$(dirname "$screenshot")"
import -window root "$screenshot"
[ "$(readlink "/proc/$timer/exe")" = "$root/usr/bin/zorabo" ] ||
    fail "the desktop entry started $(readlink "/proc/$timer/exe"), not the installed program"
[ "$(readlink "/proc/$timer/cwd")" = "$HOME/.local/share/zorabo" ] ||
    fail "the timer works in $(readlink "/proc/$timer/cwd"), not in the user's data folder"
kill "$timer"
wait "$timer" 2>/dev/null

echo "== removing it"
in_root --purge zorabo || fail "dpkg could not remove the package"
left=$(find "$root" -path "$root/var" -prune -o ! -path "$root" -print)
[ -z "$left" ] || fail "left behind after removal: $left"
[ -z "$(in_root --list 'zorabo*' 2>/dev/null | grep '^[a-z][a-z] ')" ] ||
    fail "the package database still lists zorabo"
echo "The package builds, is lintian-clean, installs, starts and uninstalls."

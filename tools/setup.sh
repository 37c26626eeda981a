#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tools/setup.sh [run|test|package]
# Installs the Debian packages of tools/debian-packages that are missing: `run` those of its
# [run] section (what building and running the timer need), `test` (the default) those and
# then those of its [test] section. `tools/setup.sh --list run|test` prints the names it
# would look for on this machine, one a line, and installs nothing. `package` installs what
# the package build needs and nothing else: the Build-Depends of debian/control, as Debian's
# own builders do (apt-get build-dep on the tree).
# The tests' packages leave the user services that start at every user's login (the links
# under /etc/systemd/user, the autostart entries of /etc/xdg/autostart) as they were: the
# tests start their sound servers and desktop services themselves, and a desktop keeps the
# ones it had.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list_only=false
if [ "${1-}" = --list ]; then
    list_only=true
    shift
fi
what=${1-test}
case $what in
run) sections=run ;;
test) sections="run test" ;;
package) sections="" ;;
*)
    echo "usage: $0 [--list] [run|test|package]" >&2
    exit 2
    ;;
esac

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=false
apt_update() {
    $updated || $sudo apt-get update -q -o DPkg::Lock::Timeout=900
    updated=true
}

# The names of one section, as tools/debian-packages has them.
listed() {
    awk -v section="[$1]" '
        /^\[.*\]$/ { inside = $0 == section; next }
        inside && !/^#/ && NF { print $1 }' "$here/debian-packages"
}

# The major version of the clang this machine has, or else of the one apt would install.
clang_major() {
    local depends=""
    if [ "$(dpkg-query -W -f='${Status}' clang 2>/dev/null)" = "install ok installed" ]; then
        depends=$(dpkg-query -W -f='${Depends}' clang)
    else
        $list_only || apt_update >&2
        depends=$(apt-cache show --no-all-versions clang 2>/dev/null | sed -n 's/^Depends: //p')
    fi
    echo "$depends" | grep -o 'clang-[0-9]*' | head -n 1 | cut -d- -f2
}

# Every name that differs between Debian releases is resolved here, for the running one.
resolved() {
    local name major=""
    while read -r name; do
        if [[ $name == *"{clang}"* ]]; then
            [ -n "$major" ] || major=$(clang_major)
            [ -n "$major" ] || {
                echo "$0: no clang package known to apt, to name $name after" >&2
                exit 1
            }
            name=${name//"{clang}"/$major}
        fi
        echo "$name"
    done
}

if $list_only; then
    for section in $sections; do listed "$section"; done | resolved
    exit 0
fi

if [ "$what" = package ]; then
    # dpkg-checkbuilddeps comes with dpkg-dev, itself a build dependency (build-essential).
    if ! (cd "$here/.." && dpkg-checkbuilddeps) >/dev/null 2>&1; then
        apt_update
        (cd "$here/.." && $sudo apt-get build-dep -y -q -o DPkg::Lock::Timeout=900 ./)
    fi
    exit 0
fi

# Either folder may be missing on a bare machine: that is none at all.
user_units() { { find /etc/systemd/user -type l 2>/dev/null || true; } | sort; }
autostarts() { { find /etc/xdg/autostart -name '*.desktop' 2>/dev/null || true; } | sort; }
for section in $sections; do
    mapfile -t wanted < <(listed "$section" | resolved)
    missing=()
    for pkg in "${wanted[@]}"; do
        status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
        [ "$status" = "install ok installed" ] || missing+=("$pkg")
    done
    [ ${#missing[@]} -gt 0 ] || continue
    units_before=$(user_units)
    autostarts_before=$(autostarts)
    echo "Installing: ${missing[*]}"
    apt_update
    $sudo apt-get install -y -q -o DPkg::Lock::Timeout=900 "${missing[@]}"
    [ "$section" = test ] || continue
    # What the tests' packages enabled for every user's login is disabled again, link by
    # link, so that the units enabled are those of before (and stay so on upgrades).
    added=$(comm -13 <(echo "$units_before") <(user_units))
    if [ -n "$added" ]; then
        echo "Leaving the user services of every login as they were; not enabled:" \
            "$(echo "$added" | xargs -n 1 basename | sort -u | xargs)"
        echo "$added" | xargs $sudo rm -f
    fi
    # An autostart entry the tests' packages brought is moved aside for good, through a
    # diversion that the package's upgrades follow.
    added=$(comm -13 <(echo "$autostarts_before") <(autostarts))
    for entry in $added; do
        echo "Leaving the programs every login starts as they were; set aside: $entry"
        $sudo dpkg-divert --local --rename --divert "$entry.zorabo-test-lab" --add "$entry"
    done
done

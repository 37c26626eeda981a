#!/usr/bin/env bash
# with_sound_server.sh null-sink|none COMMAND...
# Runs COMMAND with a sound server of its own: a PulseAudio daemon whose one output is a
# null sink named in ZORABO_TEST_SINK (record it through its monitor), or, with "none",
# where no sound server can be reached at all. Home and runtime folders are fresh
# temporary ones. Exits 77 (the test is skipped) when the server cannot be started.
set -u
mode=$1
shift

scratch=$(mktemp -d -t zorabo-sound-XXXXXX)
server=
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

export HOME=$scratch/home
export XDG_RUNTIME_DIR=$scratch/run
export PULSE_RUNTIME_PATH=$XDG_RUNTIME_DIR/pulse
export PULSE_SERVER=unix:$PULSE_RUNTIME_PATH/native
export PULSE_CLIENTCONFIG=$scratch/client.conf
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
echo "autospawn = no" > "$PULSE_CLIENTCONFIG"
unset ZORABO_TEST_SINK

skip() {
    echo "SKIPPED: $1"
    [ -s "$scratch/server.log" ] && sed 's/^/  server: /' "$scratch/server.log"
    exit 77
}

case $mode in
none) ;;
null-sink)
    command -v pulseaudio >/dev/null || skip "pulseaudio is not installed"
    command -v pactl >/dev/null || skip "pactl is not installed"
    # Bounded, so that a test that is killed cannot leave a server behind for long.
    timeout 900 pulseaudio -n --daemonize=no --exit-idle-time=-1 --system=no \
        --log-target=stderr -L "module-null-sink sink_name=zorabo" \
        -L module-native-protocol-unix >"$scratch/server.log" 2>&1 &
    server=$!
    for _ in $(seq 100); do
        pactl info >/dev/null 2>&1 && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.05
    done
    pactl info >/dev/null 2>&1 || skip "no sound server could be started"
    export ZORABO_TEST_SINK=zorabo
    ;;
*)
    echo "usage: $0 null-sink|none COMMAND..." >&2
    exit 2
    ;;
esac

"$@"

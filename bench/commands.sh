#!/bin/bash
# `sonalyn default NAME` against `pactl set-default-sink NODE`, whole
# processes on a PulseAudio server of the script's own, medians of RUNS
# alternating runs (default 15): with Sonalyn running (the command goes
# through the running copy) and without it (the command does the work).
# Each switch goes to the other of two sinks, so every run changes the
# default; the notification is left out (--quiet), as no daemon runs here.
#   bench/commands.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-15}
work=$(mktemp -d)
app=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null || true
    if [ -f "$work/pulse.pid" ]; then
        local pid
        pid=$(cat "$work/pulse.pid")
        kill "$pid" 2>/dev/null || true
        while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
    fi
    rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
mkdir -p "$XDG_RUNTIME_DIR" "$HOME/Documents/Sonalyn"
chmod 700 "$XDG_RUNTIME_DIR"
frame() { python3 -c "import struct,zlib,sys; k=sys.argv[1].encode(); b=struct.pack('<I',len(k)+12)+bytes([1,len(k)])+k+bytes([3,int(sys.argv[2])]); sys.stdout.buffer.write(b+struct.pack('<I',zlib.crc32(b)))" "$1" "$2"; }
frame autoUpdate 0 > "$HOME/Documents/Sonalyn/settings.dolm"
pulseaudio -D --system=false -n --exit-idle-time=-1 --use-pid-file=yes --load=module-native-protocol-unix 2>/dev/null
cp "$XDG_RUNTIME_DIR/pulse/pid" "$work/pulse.pid"
pactl load-module module-null-sink sink_name=speakers sink_properties=device.description=Speakers >/dev/null
pactl load-module module-null-sink sink_name=headset sink_properties=device.description=Headset >/dev/null
sonalyn="$build/host/sonalyn"
"$sonalyn" rename Speakers "Desk Speakers"

# round LABEL: RUNS alternating pairs, each switching to the other sink; the
# wall time of each whole process, taken around it by one timer process.
round() {
    python3 - "$1" "$runs" "$sonalyn" <<'PY'
import statistics, subprocess, sys, time
label, runs, sonalyn = sys.argv[1], int(sys.argv[2]), sys.argv[3]
def ms(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    return (time.perf_counter() - start) * 1000
floor, ours = [], []
for _ in range(runs):
    for sink, name in (("headset", "Desk Speakers"), ("speakers", "Headset")):
        floor.append(ms(["pactl", "set-default-sink", sink]))
        ours.append(ms([sonalyn, "default", "--quiet", name]))
f, o = statistics.median(floor), statistics.median(ours)
print(f"{label}: sonalyn default {o:.2f} ms, pactl set-default-sink {f:.2f} ms, {o / f:.2f}x")
PY
}

round "not running"
"$sonalyn" > /dev/null 2>&1 &
app=$!
for _ in $(seq 100); do ls "$XDG_RUNTIME_DIR"/sonalyn-*.sock > /dev/null 2>&1 && break; sleep 0.1; done
sleep 1 # its first listing
round "running"

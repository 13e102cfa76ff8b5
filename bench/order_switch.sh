#!/bin/bash
# How long the preferred order takes to make a device that connects the
# default: the real binary running on a private PulseAudio, the order
# "Headset" then "Desk Speakers", and a null sink "Headset" loaded RUNS
# times (default 20), each time timed from `pactl load-module` returning to
# `pactl get-default-sink` naming it, then unloaded again.
#   bench/order_switch.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-20}
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen PATH=/usr/bin:/bin
unset DISPLAY WAYLAND_DISPLAY PULSE_SERVER DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME/Documents/Sonalyn" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# autoUpdate = false: never contact the update server.
python3 -c "import struct,zlib,sys; b=struct.pack('<I',22)+bytes([1,10])+b'autoUpdate'+bytes([3,0]); sys.stdout.buffer.write(b+struct.pack('<I',zlib.crc32(b)))" \
    > "$HOME/Documents/Sonalyn/settings.dolm"
pulseaudio --system=false -n --exit-idle-time=-1 --log-target=file:"$work/server.log" \
    --load=module-native-protocol-unix &
pids+=($!)
until pactl info >/dev/null 2>&1; do sleep 0.05; done
pactl load-module module-null-sink sink_name=desk sink_properties=device.description=Desk_Speakers >/dev/null
headset=$(pactl load-module module-null-sink sink_name=headset sink_properties=device.description=Headset)
"$build/host/sonalyn" prefer headset desk
pactl unload-module "$headset"
pactl set-default-sink desk
"$build/host/sonalyn" &
pids+=($!)
until grep -qs "By the preferred order" "$HOME"/.local/share/com.nimbrel.sonalyn/logs/*.log; do sleep 0.05; done
for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    headset=$(pactl load-module module-null-sink sink_name=headset sink_properties=device.description=Headset)
    until [ "$(pactl get-default-sink)" = headset ]; do :; done
    echo $((($(date +%s%N) - start) / 1000000))
    pactl unload-module "$headset"
    until [ "$(pactl get-default-sink)" = desk ]; do :; done
done | sort -n | awk '{ a[NR] = $1 } END { printf "switch after a connect: median %d ms, slowest %d ms (%d runs)\n", a[int((NR + 1) / 2)], a[NR], NR }'

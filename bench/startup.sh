#!/bin/bash
# Start-up to the first painted frame, and peak memory, of Sonalyn against a
# minimal Qt Widgets program, under Xvfb, median of N runs:
#   bench/startup.sh [BUILD_DIR] [RUNS]
# BUILD_DIR is configured with -DSONALYN_BENCH_STARTUP=ON (default build-bench).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}
runs=${2:-15}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/runtime" "$work/home/Documents/Sonalyn"
chmod 700 "$work/runtime"
printf '#!/bin/sh\ncat "%s"\n' "$here/tests/data/system_profiler/normal.json" > "$work/bin/system_profiler"
chmod +x "$work/bin/system_profiler"
# autoUpdate = false: never contact the update server.
python3 -c "import struct,zlib,sys; b=struct.pack('<I',22)+bytes([1,10])+b'autoUpdate'+bytes([3,0]); sys.stdout.buffer.write(b+struct.pack('<I',zlib.crc32(b)))" \
    > "$work/home/Documents/Sonalyn/settings.dolm"
Xvfb :93 -screen 0 1280x800x24 -nolisten tcp > /dev/null 2>&1 &
sleep 1

measure() { # program -> "milliseconds peak-kB" per run
    for _ in $(seq "$runs"); do
        local start out
        start=$(date +%s%N)
        out=$(DISPLAY=:93 HOME="$work/home" PATH="$work/bin:$PATH" XDG_RUNTIME_DIR="$work/runtime" \
            QT_QPA_PLATFORM=xcb /usr/bin/time -f 'peak-kb %M' "$1" 2>&1 | grep -E 'first-frame-ns|peak-kb')
        local frame peak
        frame=$(echo "$out" | awk '/first-frame-ns/ {print $2}')
        peak=$(echo "$out" | awk '/peak-kb/ {print $2}')
        echo "$(( (frame - start) / 1000000 )) $peak"
    done
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

app=$(measure "$build/host/sonalyn")
floor=$(measure "$build/bench/minimal_window")
app_ms=$(echo "$app" | awk '{print $1}' | median)
app_kb=$(echo "$app" | awk '{print $2}' | median)
floor_ms=$(echo "$floor" | awk '{print $1}' | median)
floor_kb=$(echo "$floor" | awk '{print $2}' | median)
echo "sonalyn:        first frame ${app_ms} ms, peak ${app_kb} kB"
echo "minimal window: first frame ${floor_ms} ms, peak ${floor_kb} kB"
awk -v a="$app_ms" -v f="$floor_ms" -v ak="$app_kb" -v fk="$floor_kb" \
    'BEGIN {printf "ratio: time %.2fx, peak memory %.2fx\n", a / f, ak / fk}'

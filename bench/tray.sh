#!/bin/bash
# Whole-process figures of Sonalyn against a bare Qt window, under Xvfb with a
# tray host, medians of RUNS alternating runs (default 5):
#   bench/tray.sh [BUILD_DIR] [RUNS] [IDLE_SECONDS] [REMEMBERED]
# - start: from launch until the window is mapped (bench/mapped.py, which
#   waits on the X server's map events);
#   Sonalyn with a stand-in system_profiler, and with a PulseAudio server of
#   the script's own (the sound-server source); and, for reference, the bare
#   window with one line of text (the share of the text stack);
#   and Sonalyn on a store that remembers REMEMBERED devices not connected
#   now (default 1000; bench/remembered_store), against the empty store;
# - resident memory a second after mapping, and the peak (VmHWM) then;
# - Sonalyn hidden in the tray after a tour of its four pages, ten seconds
#   after hiding; and the time from a tray click to the mapped window;
# - with IDLE_SECONDS (e.g. 600): CPU time and wake-ups (context switches
#   of all threads) of Sonalyn hidden in the tray on the sound-server source
#   over that long. The update check is stored off.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-5}
idle=${3:-0}
remembered=${4:-1000}
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [ -f "$work/pid" ] && kill "$(cat "$work/pid")" 2>/dev/null || true
    [ -f "$work/pulse.pid" ] && kill "$(cat "$work/pulse.pid")" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/bin" "$work/runtime"
chmod 700 "$work/runtime"
printf '#!/bin/sh\ncat "%s"\n' "$here/tests/data/system_profiler/normal.json" > "$work/bin/system_profiler"
chmod +x "$work/bin/system_profiler"
frame() { python3 -c "import struct,zlib,sys; k=sys.argv[1].encode(); b=struct.pack('<I',len(k)+12)+bytes([1,len(k)])+k+bytes([3,int(sys.argv[2])]); sys.stdout.buffer.write(b+struct.pack('<I',zlib.crc32(b)))" "$1" "$2"; }
home() { # fresh HOME with autoUpdate off and minimizeToTray on; [N] devices remembered
    rm -rf "$work/home"
    mkdir -p "$work/home/Documents/Sonalyn"
    { frame autoUpdate 0; frame minimizeToTray 1; } > "$work/home/Documents/Sonalyn/settings.dolm"
    [ -z "${1:-}" ] || "$build/bench/remembered_store" "$work/home/Documents" "$1"
}

Xvfb :94 -screen 0 1280x800x24 -nolisten tcp > /dev/null 2>&1 &
pids+=($!)
sleep 1
export DISPLAY=:94
trayer --edge top --align right --widthtype pixel --width 120 --height 24 --SetDockType false > /dev/null 2>&1 &
pids+=($!)
sleep 0.5

# A PulseAudio server with two sinks and a source, for the sound-server source.
XDG_RUNTIME_DIR="$work/pulse-runtime" HOME="$work" bash -c '
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    pulseaudio -D --system=false -n --exit-idle-time=-1 --use-pid-file=yes --load=module-native-protocol-unix 2>/dev/null
    cp "$XDG_RUNTIME_DIR/pulse/pid" "'"$work"'/pulse.pid"
    pactl load-module module-null-sink sink_name=speakers >/dev/null
    pactl load-module module-null-sink sink_name=headset >/dev/null
    pactl load-module module-null-source source_name=mic >/dev/null'

rss() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }
hwm() { awk '/VmHWM/ {print $2}' "/proc/$1/status"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Context switches of each thread, as "tid count" lines.
switches() { for t in /proc/"$1"/task/*; do echo "${t##*/} $(awk '/ctxt_switches/ {s += $2} END {print s}' "$t/status")"; done; }

# launch KIND PROGRAM [ARGS...] -> "ms rss-kB peak-kB"; the process id in $work/pid
launch() {
    local kind=$1
    shift
    local runtime="$work/runtime" path="$work/bin:$PATH"
    if [ "$kind" = sound-server ]; then runtime="$work/pulse-runtime"; path="/usr/bin:/bin"; fi
    local pid window ms
    read -r pid window ms < <(HOME="$work/home" PATH="$path" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=xcb \
        python3 "$here/bench/mapped.py" launch "$@")
    echo "$pid" > "$work/pid"
    echo "$window" > "$work/window"
    sleep 1
    echo "$ms $(rss "$pid") $(hwm "$pid")"
}
finish() { # the last launched process
    local pid
    pid=$(cat "$work/pid")
    kill "$pid" 2>/dev/null || true
    while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
}
median() { sort -n | awk 'NF {a[++n] = $1} END {print a[int((n + 1) / 2)]}'; }
column() { awk -v c="$1" '{print $c}'; }

bare="" text="" profiler="" server="" hidden="" reshow="" many=""
for _ in $(seq "$runs"); do
    home; bare+="$(launch bare "$build/bench/minimal_window" --stay)"$'\n'; finish
    home; text+="$(launch bare "$build/bench/minimal_window" --stay --text)"$'\n'; finish
    home; server+="$(launch sound-server "$build/host/sonalyn")"$'\n'; finish
    home "$remembered"; many+="$(launch profiler "$build/host/sonalyn")"$'\n'; finish
    home; profiler+="$(launch profiler "$build/host/sonalyn")"$'\n'
    pid=$(cat "$work/pid")
    # Its tray icon, once the tray host has taken it.
    icon=""
    for _ in $(seq 100); do
        icon=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | while read -r w; do
            eval "$(xdotool getwindowgeometry --shell "$w")"; [ "$WIDTH" -le 64 ] && echo "$w"; done | head -1) || true
        [ -n "$icon" ] && break
        sleep 0.1
    done
    [ -n "$icon" ] || { echo "no tray icon: this run is left out" >&2; finish; continue; }
    # The tour: Devices, Settings, About, Log, then closed to the tray.
    window=$(head -1 "$work/window")
    eval "$(xdotool getwindowgeometry --shell "$window")"
    for page in 0 1 2 3; do
        xdotool mousemove --sync $((X + 47)) $((Y + 100 + 73 * page)) click 1
        sleep 0.7
    done
    python3 -c "import sys; sys.path.insert(0, sys.argv[1]); from x11 import request_close; request_close(sys.argv[2], int(sys.argv[3]))" \
        "$here/tests/e2e" "$DISPLAY" "$window"
    sleep 10
    hidden+="$(rss "$pid")"$'\n'
    # Back from the tray: a click on the icon, until the window is mapped.
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    reshow+="$(python3 "$here/bench/mapped.py" click | awk '{print $2}')"$'\n'
    finish
done

report() { # label rows floor-rows
    local ms kb peak fms fkb fpeak
    ms=$(echo "$2" | column 1 | median); kb=$(echo "$2" | column 2 | median); peak=$(echo "$2" | column 3 | median)
    fms=$(echo "$3" | column 1 | median); fkb=$(echo "$3" | column 2 | median); fpeak=$(echo "$3" | column 3 | median)
    awk -v l="$1" -v ms="$ms" -v kb="$kb" -v pk="$peak" -v fms="$fms" -v fkb="$fkb" -v fpk="$fpeak" 'BEGIN {
        printf "%-34s start %4d ms (%.2fx)  resident %6.1f MB (%.2fx)  peak %6.1f MB (%.2fx)\n",
            l, ms, ms / fms, kb / 1024, kb / fkb, pk / 1024, pk / fpk }'
}
echo "runs: $runs, medians"
report "bare Qt window" "$bare" "$bare"
report "the same with a line of text" "$text" "$bare"
report "Sonalyn, system_profiler source" "$profiler" "$bare"
report "Sonalyn, sound-server source" "$server" "$bare"
report "Sonalyn, $remembered devices remembered" "$many" "$bare"
awk -v n="$remembered" -v kb="$(echo "$many" | column 2 | median)" -v pk="$(echo "$many" | column 3 | median)" \
    -v fkb="$(echo "$profiler" | column 2 | median)" -v fpk="$(echo "$profiler" | column 3 | median)" 'BEGIN {
    printf "%-34s resident %+6.1f MB (%.2fx)  peak %+6.1f MB (%.2fx), against the empty store\n",
        n " remembered", (kb - fkb) / 1024, kb / fkb, (pk - fpk) / 1024, pk / fpk }'
fkb=$(echo "$bare" | column 2 | median)
hkb=$(echo "$hidden" | median)
awk -v h="$hkb" -v f="$fkb" 'BEGIN { printf "%-34s resident %6.1f MB (%.2fx the bare window)\n", "Sonalyn hidden after the tour", h / 1024, h / f }'
echo "back from the tray to the mapped window: $(echo "$reshow" | median) ms"

if [ "$idle" -gt 0 ]; then
    home
    launch sound-server "$build/host/sonalyn" > /dev/null
    pid=$(cat "$work/pid")
    window=$(head -1 "$work/window")
    python3 -c "import sys; sys.path.insert(0, sys.argv[1]); from x11 import request_close; request_close(sys.argv[2], int(sys.argv[3]))" \
        "$here/tests/e2e" "$DISPLAY" "$window"
    sleep 15
    ticks0=$(cpu_ticks "$pid"); switches "$pid" > "$work/switches0"
    sleep "$idle"
    ticks1=$(cpu_ticks "$pid"); switches "$pid" > "$work/switches1"
    hz=$(getconf CLK_TCK)
    # Threads that lived through the whole spell (one that ended took its count along).
    woken=$(awk 'NR == FNR {before[$1] = $2; next} ($1 in before) {s += $2 - before[$1]} END {print s + 0}' \
        "$work/switches0" "$work/switches1")
    awk -v t=$((ticks1 - ticks0)) -v hz="$hz" -v s="$woken" -v secs="$idle" 'BEGIN {
        printf "idle in the tray for %d s (sound server subscribed): CPU %.2f s, %d wake-ups (context switches)\n", secs, t / hz, s }'
    finish
fi

#!/bin/bash
# Screenshots of the four pages in three themes (and the import preview in
# the first), of the devices page in German, at 200 % and in the narrowest
# window, and of the devices page on the sound server (none running;
# twins), from the real program under Xvfb, with the update check stored
# off:
#   tools/screenshots.sh [BUILD_DIR] [OUT_DIR]
# Needs xvfb, xdotool, imagemagick (import), pulseaudio and pactl.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=${2:-$here/docs/screenshots}
mkdir -p "$out"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/bin" "$work/runtime"
chmod 700 "$work/runtime"
printf '#!/bin/sh\ncat "%s"\n' "$here/tests/data/system_profiler/normal.json" > "$work/bin/system_profiler"
chmod +x "$work/bin/system_profiler"

# settings.dolm with autoUpdate off and the given appearance (and UI scale).
store() {
    python3 - "$1" "$2" "$3" "${4:-}" <<'PY'
import struct, sys, zlib
def frame(key, kind, payload):
    k = key.encode()
    body = bytes([1, len(k)]) + k + bytes([kind]) + payload
    head = struct.pack("<I", len(body) + 8) + body
    return head + struct.pack("<I", zlib.crc32(head))
text = lambda s: struct.pack("<I", len(s.encode())) + s.encode()
with open(sys.argv[1], "wb") as f:
    f.write(frame("autoUpdate", 3, b"\0"))
    f.write(frame("themeFamily", 4, text(sys.argv[2])))
    f.write(frame("themeVariant", 4, text(sys.argv[3])))
    if sys.argv[4]:
        f.write(frame("uiScale", 2, struct.pack("<d", float(sys.argv[4]))))
PY
}

# devicenames.dolm with "Desk" on the speakers, and a names file that
# brings two new names and another for the speakers: the import preview.
names() {
    python3 - "$1" "$2" <<'PY'
import json, struct, sys, zlib
def device_id(prefix, name):
    h = 0xcbf29ce484222325
    for b in name.encode():
        h = ((h ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    signed = h - (1 << 64) if h >= 1 << 63 else h
    return prefix + str(abs(signed))
def frame(key, text):
    k, v = key.encode(), text.encode()
    body = bytes([1, len(k)]) + k + bytes([4]) + struct.pack("<I", len(v)) + v
    head = struct.pack("<I", len(body) + 8) + body
    return head + struct.pack("<I", zlib.crc32(head))
speakers = device_id("macos-out-", "MacBook Pro Speakers")
mic = device_id("macos-in-", "MacBook Pro Microphone")
with open(sys.argv[1], "wb") as f:
    f.write(frame(speakers, "Desk"))
devices = [
    {"id": speakers, "customName": "Office speakers", "systemName": "MacBook Pro Speakers", "type": "output",
     "lastSeen": None, "hidden": False},
    {"id": mic, "customName": "Podcast mic", "systemName": "MacBook Pro Microphone", "type": "input",
     "lastSeen": None, "hidden": False},
    {"id": "macos-out-1234", "customName": "Living room TV", "systemName": "LG TV", "type": "output",
     "lastSeen": "2025-03-01T10:00:00.000Z", "hidden": False},
]
with open(sys.argv[2], "w") as f:
    json.dump({"format": "sonalyn-names", "version": 1, "exported": "2025-03-01T10:00:00Z", "devices": devices}, f,
              indent=4)
PY
}

Xvfb :91 -screen 0 1280x800x24 -nolisten tcp > /dev/null 2>&1 &
sleep 1
export DISPLAY=:91
for theme in dracula:dark nord:light high-contrast:highContrast; do
    family=${theme%%:*}
    variant=${theme##*:}
    home="$work/home-$family"
    mkdir -p "$home/Documents/Sonalyn"
    store "$home/Documents/Sonalyn/settings.dolm" "$family" "$variant"
    [ "$family" = dracula ] && names "$home/Documents/Sonalyn/devicenames.dolm" "$work/names.json"
    HOME="$home" PATH="$work/bin:$PATH" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb "$build/host/sonalyn" &
    app=$!
    window=$(xdotool search --sync --onlyvisible --name '^Sonalyn$' | head -1)
    sleep 1.5
    eval "$(xdotool getwindowgeometry --shell "$window")"
    page=0
    for name in devices settings about log; do
        xdotool mousemove --sync $((X + 47)) $((Y + 100 + 73 * page)) click 1
        sleep 0.7
        import -window "$window" "$out/$family-$variant-$name.png"
        page=$((page + 1))
    done
    if [ "$family" = dracula ]; then
        # Settings scrolled to its end, "Import Names…" (the Data card's last
        # button) clicked, the path typed into the open dialog.
        xdotool mousemove --sync $((X + 47)) $((Y + 173)) click 1
        sleep 0.7
        xdotool mousemove --sync $((X + 500)) $((Y + 400)) click --repeat 30 --delay 20 5
        sleep 0.5
        xdotool mousemove --sync $((X + 366)) $((Y + 643)) click 1
        sleep 1
        xdotool type --delay 20 "$work/names.json"
        xdotool key Return
        sleep 1.2
        import -window "$window" "$out/$family-$variant-import-preview.png"
    fi
    kill -TERM "$app"
    wait "$app" || true
done
# The devices page with what is remembered: a named output and a named input
# not connected now, and the built-in microphone hidden.
remembered() {
    python3 - "$1" <<'PY'
import struct, sys, time, zlib
def frame(key, kind, payload):
    k = key.encode()
    body = bytes([1, len(k)]) + k + bytes([kind]) + payload
    head = struct.pack("<I", len(body) + 8) + body
    return head + struct.pack("<I", zlib.crc32(head))
text = lambda s: struct.pack("<I", len(s.encode())) + s.encode()
def typed_text(s): return bytes([4]) + text(s)
def record(system, kind, seen, hidden):
    pairs = [("systemName", typed_text(system)), ("type", typed_text(kind)),
             ("lastSeen", bytes([2]) + struct.pack("<d", seen)), ("hidden", bytes([3, 1 if hidden else 0]))]
    return struct.pack("<I", len(pairs)) + b"".join(typed_text(k) + v for k, v in pairs)
def device_id(kind, name):
    h = 0xcbf29ce484222325
    for b in name.encode():
        h = ((h ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    signed = h - (1 << 64) if h >= 1 << 63 else h
    return ("macos-out-" if kind == "output" else "macos-in-") + str(abs(signed))
day = 86400 * 1000
now = time.time() * 1000
store = sys.argv[1]
with open(store + "/settings.dolm", "ab") as f:
    f.write(frame("notConnectedOpen", 3, b"\1"))
with open(store + "/devicenames.dolm", "wb") as f:
    f.write(frame(device_id("output", "MacBook Pro Speakers"), 4, text("Desk Speakers")))
    f.write(frame("macos-out-1", 4, text("Studio Monitors")))
    f.write(frame("macos-in-2", 4, text("Podcast Mic")))
with open(store + "/devicefacts.dolm", "wb") as f:
    f.write(frame("macos-out-1", 11, record("Scarlett 2i2 USB", "output", now - 3 * day, False)))
    f.write(frame("macos-in-2", 11, record("Yeti Stereo Microphone", "input", now - 12 * day, False)))
    f.write(frame(device_id("input", "MacBook Pro Microphone"), 11, record("MacBook Pro Microphone", "input", 0, True)))
PY
}
home="$work/home-remembered"
mkdir -p "$home/Documents/Sonalyn"
store "$home/Documents/Sonalyn/settings.dolm" dracula dark
remembered "$home/Documents/Sonalyn"
HOME="$home" PATH="$work/bin:$PATH" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb "$build/host/sonalyn" &
app=$!
window=$(xdotool search --sync --onlyvisible --name '^Sonalyn$' | head -1)
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --sync $((X + 47)) $((Y + 100)) click 1
sleep 0.7
import -window "$window" "$out/dracula-dark-remembered.png"
kill -TERM "$app"
wait "$app" || true
# The same devices at 200 %, and in the narrowest window (600 px) at 100 %
# and 200 %; the settings page too, narrowest at 200 %.
scaled() {
    local scale=$1 width=$2 page=$3 name=$4
    home="$work/home-$name"
    mkdir -p "$home/Documents/Sonalyn"
    store "$home/Documents/Sonalyn/settings.dolm" dracula dark "$scale"
    remembered "$home/Documents/Sonalyn"
    HOME="$home" PATH="$work/bin:$PATH" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb "$build/host/sonalyn" &
    app=$!
    window=$(xdotool search --sync --onlyvisible --name '^Sonalyn$' | head -1)
    xdotool windowsize "$window" "$width" 700
    sleep 1.5
    if [ "$page" = settings ]; then
        xdotool windowfocus --sync "$window" key ctrl+2
        sleep 0.7
    fi
    import -window "$window" "$out/$name.png"
    kill -TERM "$app"
    wait "$app" || true
}
# The same devices page in German: the messages' language, and dates the
# German way.
home="$work/home-german"
mkdir -p "$home/Documents/Sonalyn"
store "$home/Documents/Sonalyn/settings.dolm" dracula dark
remembered "$home/Documents/Sonalyn"
HOME="$home" PATH="$work/bin:$PATH" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    LANGUAGE=de LC_MESSAGES=de_DE.UTF-8 LC_TIME=de_DE.UTF-8 "$build/host/sonalyn" &
app=$!
window=$(xdotool search --sync --onlyvisible --name '^Sonalyn$' | head -1)
sleep 1.5
import -window "$window" "$out/dracula-dark-devices-de.png"
kill -TERM "$app"
wait "$app" || true
scaled 2 1000 devices dracula-dark-devices-200
scaled 2 600 devices dracula-dark-devices-200-narrow
scaled 1 600 devices dracula-dark-devices-narrow
scaled 2 600 settings dracula-dark-settings-200-narrow
# On the sound server (no system_profiler on PATH): first with no server at
# all, the page saying so; then a private PulseAudio with two outputs
# described alike, each card carrying what tells them apart.
shot_on_sound_server() { # NAME
    local home="$work/home-$1"
    mkdir -p "$home/Documents/Sonalyn"
    store "$home/Documents/Sonalyn/settings.dolm" dracula dark
    HOME="$home" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$work/pulse-runtime" QT_QPA_PLATFORM=xcb "$build/host/sonalyn" &
    local app=$!
    local window
    window=$(xdotool search --sync --onlyvisible --name '^Sonalyn$' | head -1)
    sleep 2
    import -window "$window" "$out/dracula-dark-$1.png"
    kill -TERM "$app"
    wait "$app" || true
}
mkdir -p "$work/pulse-runtime"
chmod 700 "$work/pulse-runtime"
shot_on_sound_server no-sound-server
XDG_RUNTIME_DIR="$work/pulse-runtime" HOME="$work" pulseaudio --system=false -n --exit-idle-time=-1 \
    --load=module-native-protocol-unix > /dev/null 2>&1 &
server=$!
for _ in $(seq 50); do XDG_RUNTIME_DIR="$work/pulse-runtime" pactl info > /dev/null 2>&1 && break; sleep 0.1; done
for sink in usb_audio_a usb_audio_b; do
    XDG_RUNTIME_DIR="$work/pulse-runtime" pactl load-module module-null-sink sink_name=$sink \
        "sink_properties='device.description=\"USB Audio Device\"'" > /dev/null
done
XDG_RUNTIME_DIR="$work/pulse-runtime" pactl load-module module-null-source source_name=desk_mic \
    "description='Desk Mic'" > /dev/null
shot_on_sound_server twins
kill -TERM "$server"
wait "$server" || true
echo "screenshots written to $out"

#!/bin/bash
# Screenshots of the four pages in three themes, from the real program under
# Xvfb, with the update check stored off:
#   tools/screenshots.sh [BUILD_DIR] [OUT_DIR]
# Needs xvfb, xdotool and imagemagick (import).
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

# settings.dolm with autoUpdate off and the given appearance.
store() {
    python3 - "$1" "$2" "$3" <<'PY'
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
    kill -TERM "$app"
    wait "$app" || true
done
echo "screenshots written to $out"

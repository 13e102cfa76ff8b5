#!/bin/bash
# Installs the build into a fresh prefix and starts the installed program
# there (headless, in a temporary HOME, with the update check stored off).
#   test_install.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" > "$work/install.log"
for file in bin/sonalyn bin/sonalyn-box lib/sonalyn/libApp.so.1 share/applications/com.nimbrel.sonalyn.desktop \
    share/metainfo/com.nimbrel.sonalyn.metainfo.xml share/icons/hicolor/256x256/apps/com.nimbrel.sonalyn.png; do
    [ -e "$work/prefix/$file" ] || { echo "missing after install: $file"; exit 1; }
done
# The installed binary must not reach back into the build tree.
if readelf -d "$work/prefix/bin/sonalyn" | grep -q "$build"; then echo "rpath points into the build tree"; exit 1; fi

mkdir -p "$work/home/Documents/Sonalyn" "$work/runtime"
chmod 700 "$work/runtime"
# autoUpdate = false, one frame of the store's format.
printf '\x16\x00\x00\x00\x01\x0aautoUpdate\x03\x00' > "$work/frame"
python3 -c "import sys,zlib,struct; b=open(sys.argv[1],'rb').read(); sys.stdout.buffer.write(b+struct.pack('<I',zlib.crc32(b)))" \
    "$work/frame" > "$work/home/Documents/Sonalyn/settings.dolm"
HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen PATH=/nonexistent:/usr/bin:/bin \
    "$work/prefix/bin/sonalyn" > "$work/run.log" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
    if grep -qs "Sonalyn starting up" "$work"/home/.local/share/com.nimbrel.sonalyn/logs/*.log; then
        kill -TERM "$pid"
        wait "$pid"
        echo "installed sonalyn started"
        exit 0
    fi
    sleep 0.1
done
kill "$pid" 2>/dev/null || true
cat "$work/run.log"
echo "the installed sonalyn did not start"
exit 1

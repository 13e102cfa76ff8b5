# Sourced by the install tests.
# starts_headless BINARY WORK: starts BINARY headless in a fresh HOME under
# WORK, with the update check stored off, and stops it once it has logged its
# start; on failure prints its output and returns 1.
starts_headless() {
    local binary=$1 work=$2 pid
    mkdir -p "$work/home/Documents/Sonalyn" "$work/runtime"
    chmod 700 "$work/runtime"
    # autoUpdate = false, one frame of the store's format.
    printf '\x16\x00\x00\x00\x01\x0aautoUpdate\x03\x00' > "$work/frame"
    python3 -c "import sys,zlib,struct; b=open(sys.argv[1],'rb').read(); sys.stdout.buffer.write(b+struct.pack('<I',zlib.crc32(b)))" \
        "$work/frame" > "$work/home/Documents/Sonalyn/settings.dolm"
    HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen PATH=/nonexistent:/usr/bin:/bin \
        "$binary" > "$work/run.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 100); do
        if grep -qs "Sonalyn starting up" "$work"/home/.local/share/com.nimbrel.sonalyn/logs/*.log; then
            kill -TERM "$pid"
            wait "$pid"
            return 0
        fi
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    cat "$work/run.log"
    return 1
}

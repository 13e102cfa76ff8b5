#!/bin/bash
# The sound server going away while a test sound starts and a meter runs,
# again and again: `tst_SoundServerSource theServerGoingAwayEndsMetersAndSounds`
# RUNS times (default 400), AT_ONCE at a time (default 8), on a machine kept
# busy by one CPU burner per core, each run with a time limit. libpulse can
# wedge its loop when the server leaves just as the new connection switches
# to the shared ring buffer; a run that outlives its limit is a hang.
#   bench/server_leaves.sh [BUILD_DIR] [RUNS] [AT_ONCE]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-400}
at_once=${3:-8}
test=$build/tests/tst_SoundServerSource
work=$(mktemp -d)
burners=()
cleanup() {
    for pid in "${burners[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${burners[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
for _ in $(seq "$(nproc)"); do
    sh -c 'while :; do :; done' &
    burners+=($!)
done

one() { # one run; prints passed, failed or hung
    local status=0
    timeout 120 "$test" theServerGoingAwayEndsMetersAndSounds >"$work/run-$1.log" 2>&1 || status=$?
    case $status in
    0) echo passed ;;
    124) echo hung ;;
    *) echo failed ;;
    esac
}
export -f one
export test work
seq "$runs" | xargs -P "$at_once" -I{} bash -c 'one {}' >"$work/outcomes"
passed=$(grep -c '^passed' "$work/outcomes" || true)
failed=$(grep -c '^failed' "$work/outcomes" || true)
hung=$(grep -c '^hung' "$work/outcomes" || true)
wedged=$( (grep -l "stopped answering" "$work"/run-*.log 2>/dev/null || true) | wc -l)
echo "server leaves: $runs runs, $at_once at a time on $(nproc) busy cores: $hung hung, $failed failed, $passed passed; $wedged met a wedged loop"
if [ "$failed" -gt 0 ]; then
    for log in $(grep -L '^Totals: .* 0 failed' "$work"/run-*.log | head -3); do tail -20 "$log"; done
fi
[ "$hung" -eq 0 ] && [ "$failed" -eq 0 ]

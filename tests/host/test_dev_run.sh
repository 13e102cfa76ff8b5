#!/usr/bin/env bash
# `./dev.sh run` builds the program and what it loads, not the test suite
# or the benchmarks: checked with a stand-in cmake that records what it was
# asked, and against the real build's own graph (argument: the build folder).
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/build/host"
cat >"$work/bin/cmake" <<STAND_IN
#!/bin/sh
echo "\$*" >>"$work/cmake.log"
STAND_IN
# Every package counts as installed: nothing is fetched.
cat >"$work/bin/dpkg-query" <<'STAND_IN'
#!/bin/sh
printf 'install ok installed'
STAND_IN
printf '#!/bin/sh\necho started >"%s/started"\n' "$work" >"$work/build/host/sonalyn"
chmod +x "$work/bin/cmake" "$work/bin/dpkg-query" "$work/build/host/sonalyn"

PATH="$work/bin:$PATH" SONALYN_BUILD_DIR="$work/build" "$source_dir/dev.sh" run
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$work/started" ] || fail "the program was not started"
builds=$(grep -c -- '--build' "$work/cmake.log" || true)
[ "$builds" = 1 ] || fail "expected one build, got: $(cat "$work/cmake.log")"
grep -- '--build' "$work/cmake.log" | grep -q -- '--target sonalyn_program$' ||
    fail "the build was not of the program alone: $(grep -- '--build' "$work/cmake.log")"

# The target holds the program, its libraries and modules, and no test or benchmark.
if [ -f "$build_dir/build.ninja" ]; then
    inputs=$(ninja -C "$build_dir" -t inputs sonalyn_program)
    for needed in host/sonalyn src/libApp.so src/sonalyn-commands.so src/sonalyn-network.so; do
        grep -qx -- "$needed" <<<"$inputs" || grep -q -- "$needed" <<<"$inputs" || fail "sonalyn_program lacks $needed"
    done
    if grep -E '(^|/)(tst_|bench_)' <<<"$inputs"; then fail "sonalyn_program builds tests or benchmarks"; fi
fi
echo "dev.sh run builds the program only"

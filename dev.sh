#!/usr/bin/env bash
# Sonalyn developer entry point.
#   ./dev.sh run    install what is missing, build, start the app
#   ./dev.sh test   install what is missing, build, run the whole test suite
# Extra CMake options may be given in SONALYN_CMAKE_ARGS (e.g. -DSONALYN_SANITIZE=ON).
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${SONALYN_BUILD_DIR:-build}
PACKAGES=(cmake ninja-build g++ qt6-base-dev qcoro-qt6-dev zlib1g-dev)
# The end-to-end tests run the real program on an X server of their own.
TEST_PACKAGES=(python3 xvfb xdotool trayer xclip)

install_missing() {
    command -v dpkg-query >/dev/null || return 0 # not Debian/Ubuntu: see the README
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    ((${#missing[@]})) || return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
    local generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    # shellcheck disable=SC2086
    cmake -S . -B "$BUILD_DIR" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${SONALYN_CMAKE_ARGS:-}
    cmake --build "$BUILD_DIR" --parallel "$(nproc 2>/dev/null || sysctl -n hw.ncpu)"
}

case "${1:-}" in
run)
    install_missing "${PACKAGES[@]}"
    build
    if [ -d "$BUILD_DIR/host/Sonalyn.app" ]; then
        exec "$BUILD_DIR/host/Sonalyn.app/Contents/MacOS/Sonalyn"
    fi
    exec "$BUILD_DIR/host/sonalyn"
    ;;
test)
    install_missing "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build
    # Tests run headless, each in a HOME of its own; Qt wants a private runtime folder.
    XDG_RUNTIME_DIR=$(mktemp -d)
    chmod 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR QT_QPA_PLATFORM=offscreen
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
    ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel 2
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

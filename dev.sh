#!/usr/bin/env bash
# Sonalyn developer entry point.
#   ./dev.sh run    install what is missing, build, start the app
#   ./dev.sh test   install what is missing, build, run the whole test suite
# Extra CMake options may be given in SONALYN_CMAKE_ARGS (e.g. -DSONALYN_SANITIZE=ON).
# The test command checks the formatting of every C++ file, builds with
# warnings as errors, and also runs the suite under ASan+UBSan and a short fuzzing
# run of each target; SONALYN_QUICK=1 skips those, SONALYN_FUZZ_SECONDS sets
# the length of each fuzzing run (60 by default).
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${SONALYN_BUILD_DIR:-build}
PACKAGES=(cmake ninja-build g++ qt6-base-dev qt6-tools-dev qt6-l10n-tools qcoro-qt6-dev zlib1g-dev libpulse-dev libfontconfig-dev)
# The end-to-end tests run the real program on an X server of their own, one
# of them with a session bus and an accessibility bus of its own; the
# sound server tests start a PulseAudio server of their own, and again a
# PipeWire stack (pipewire, wireplumber, pipewire-pulse) on a session bus of
# its own. The tray tests run four desktops: Xvfb with gtk-sni-tray, and a
# headless sway with waybar (the program on Qt's Wayland plugin), dunst on both;
# a headless GNOME Shell with its AppIndicator extension (SVG icons through
# librsvg's loader, the screenshot read with GdkPixbuf's bindings); and KDE
# Plasma (KWin, kded5, plasmashell on Qt 5's Wayland plugin, read through the
# accessibility bus).
TEST_PACKAGES=(python3 xvfb xdotool trayer xclip libbenchmark-dev pulseaudio dbus at-spi2-core python3-pyatspi
    clang-format pulseaudio-utils pipewire pipewire-pulse wireplumber appstream desktop-file-utils dpkg-dev
    python3-gi x11-utils sway waybar dunst haskell-gtk-sni-tray-utils qt6-wayland fish
    gnome-shell gnome-shell-extension-appindicator librsvg2-common gir1.2-gdkpixbuf-2.0
    plasma-desktop plasma-workspace kwin-wayland kded5 qtwayland5 gir1.2-atspi-2.0)
# The sanitizer build and the fuzz targets are built with clang.
RELIABILITY_PACKAGES=(clang libclang-rt-dev)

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

build() { # build [DIR [extra cmake args...]]; only the targets in BUILD_TARGETS when set
    local dir=${1:-$BUILD_DIR}
    shift || true
    local generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    # shellcheck disable=SC2086
    cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${SONALYN_CMAKE_ARGS:-} "$@"
    local targets=()
    for target in ${BUILD_TARGETS:-}; do targets+=(--target "$target"); done
    cmake --build "$dir" --parallel "$(nproc 2>/dev/null || sysctl -n hw.ncpu)" "${targets[@]}"
}

# The suite again under AddressSanitizer and UndefinedBehaviorSanitizer, then
# a bounded run of each fuzz target from its seed corpus.
reliability() {
    install_missing "${RELIABILITY_PACKAGES[@]}"
    build "$BUILD_DIR-asan" -DCMAKE_CXX_COMPILER=clang++ -DSONALYN_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$BUILD_DIR-asan" --output-on-failure --parallel 2 -E 'e2e_|install_'
    # shellcheck disable=SC2086
    cmake -S . -B "$BUILD_DIR-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${SONALYN_CMAKE_ARGS:-} \
        -DCMAKE_CXX_COMPILER=clang++ -DSONALYN_FUZZ=ON -DSONALYN_BUILD_TESTS=OFF
    cmake --build "$BUILD_DIR-fuzz" --parallel "$(nproc)" --target fuzz_box fuzz_report fuzz_update
    local seconds=${SONALYN_FUZZ_SECONDS:-60}
    for target in box report update; do
        local corpus="$BUILD_DIR-fuzz/corpus-$target"
        mkdir -p "$corpus"
        cp -n tests/fuzz/corpus/$target/* "$corpus/" 2>/dev/null || true
        echo "fuzzing $target for ${seconds}s"
        "$BUILD_DIR-fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
            -artifact_prefix="$BUILD_DIR-fuzz/crash-$target-" "$corpus" 2>&1 | grep -E '^stat::number_of_executed_units|ERROR' || true
        if ls "$BUILD_DIR-fuzz/crash-$target-"* >/dev/null 2>&1; then
            echo "fuzz_$target found a crash: $(ls "$BUILD_DIR-fuzz/crash-$target-"*)" >&2
            return 1
        fi
    done
    echo "fuzz: 3 passed, 0 failed"
}

case "${1:-}" in
run)
    install_missing "${PACKAGES[@]}"
    # The program alone (its libraries and modules come with it): the test
    # suite and the benchmarks wait for `test`.
    BUILD_TARGETS=sonalyn_program build
    if [ -d "$BUILD_DIR/host/Sonalyn.app" ]; then
        exec "$BUILD_DIR/host/Sonalyn.app/Contents/MacOS/Sonalyn"
    fi
    exec "$BUILD_DIR/host/sonalyn"
    ;;
test)
    install_missing "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    tools/check_format.sh
    # Warnings fail the build here, and Q_ASSERT stays on in the optimised build.
    build "$BUILD_DIR" -DSONALYN_WERROR=ON -DSONALYN_ASSERTS=ON
    # Tests run headless, each in a HOME of its own; Qt wants a private runtime folder.
    XDG_RUNTIME_DIR=$(mktemp -d)
    chmod 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR QT_QPA_PLATFORM=offscreen
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
    ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel 2
    [ -n "${SONALYN_QUICK:-}" ] || reliability
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

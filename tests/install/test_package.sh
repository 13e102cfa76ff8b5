#!/bin/bash
# Builds the Debian package from the build folder, checks its metadata and
# contents, validates its desktop entry and AppStream metainfo, and starts the
# program from the unpacked package (dpkg -x into a temporary folder: nothing
# is installed on this machine), headless, in a temporary HOME, with the
# update check stored off.
#   test_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
. "$(dirname "$0")/starts.sh"
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/sonalyn_*_amd64.deb)
version=$(sed -n 's/^project(Sonalyn VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[ "$(dpkg-deb -f "$deb" Package)" = sonalyn ] || fail "wrong package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version is not $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "wrong architecture"
depends=$(dpkg-deb -f "$deb" Depends)
# Computed from the binaries (dpkg-shlibdeps), plus what is loaded at run time.
names=$(tr ',' '\n' <<< "$depends" | awk '{print $1}')
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libqt6network6 libpulse0 zlib1g libc6 qt6-qpa-plugins; do
    grep -qxF "$needed" <<< "$names" || fail "Depends lacks $needed: $depends"
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/sonalyn ./usr/bin/sonalyn-box ./usr/lib/sonalyn/libApp.so.1 ./usr/lib/sonalyn/sonalyn-network.so \
    ./usr/lib/sonalyn/sonalyn-commands.so ./usr/share/man/man1/sonalyn.1 \
    ./usr/share/bash-completion/completions/sonalyn ./usr/share/fish/vendor_completions.d/sonalyn.fish \
    ./usr/share/applications/com.nimbrel.sonalyn.desktop ./usr/share/metainfo/com.nimbrel.sonalyn.metainfo.xml \
    ./usr/share/icons/hicolor/48x48/apps/com.nimbrel.sonalyn.png ./usr/share/icons/hicolor/256x256/apps/com.nimbrel.sonalyn.png \
    ./usr/share/sonalyn/icons/hicolor/scalable/apps/com.nimbrel.sonalyn-symbolic.svg; do
    grep -qxF "$file" <<< "$contents" || fail "missing from the package: $file"
done
# Nothing of ours under a generic name in the system's library folder.
if grep -E '^\./usr/lib/[^/]+\.so' <<< "$contents"; then fail "a library in the system's library folder"; fi

dpkg -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/com.nimbrel.sonalyn.desktop" || fail "desktop entry"
appstreamcli validate --no-net --pedantic "$work/root/usr/share/metainfo/com.nimbrel.sonalyn.metainfo.xml" \
    || fail "metainfo"
grep -q "<release version=\"$version\"" "$work/root/usr/share/metainfo/com.nimbrel.sonalyn.metainfo.xml" \
    || fail "the metainfo's release is not $version"
if readelf -d "$work/root/usr/bin/sonalyn" | grep -q "$build"; then fail "the binary's run path points into the build"; fi
[ "$("$work/root/usr/bin/sonalyn" --version)" = "Sonalyn $version" ] || fail "--version"
# A command loads the commands' module from beside the library, not the window's.
"$work/root/usr/bin/sonalyn" default --help | grep -q '^Usage: sonalyn default' || fail "the commands' module"
groff -man -Tutf8 -ww -z "$work/root/usr/share/man/man1/sonalyn.1" || fail "the manual page"
bash -n "$work/root/usr/share/bash-completion/completions/sonalyn" || fail "the bash completion"
# The network module, beside the library that looks for it there, loads and
# offers its entry point.
/usr/bin/python3 -c 'import ctypes, sys; ctypes.CDLL(sys.argv[1]).sonalynHttpGetter' \
    "$work/root/usr/lib/sonalyn/sonalyn-network.so" || fail "the network module does not load"

starts_headless "$work/root/usr/bin/sonalyn" "$work" || { fail "the unpacked sonalyn did not start"; }
echo "package: sonalyn $version built, checked, unpacked and started"

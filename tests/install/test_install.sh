#!/bin/bash
# Installs the build into a fresh prefix and starts the installed program
# there (headless, in a temporary HOME, with the update check stored off).
#   test_install.sh BUILD_DIR
set -euo pipefail
. "$(dirname "$0")/starts.sh"
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" > "$work/install.log"
for file in bin/sonalyn bin/sonalyn-box lib/sonalyn/libApp.so.1 lib/sonalyn/sonalyn-network.so \
    lib/sonalyn/sonalyn-commands.so share/man/man1/sonalyn.1 share/bash-completion/completions/sonalyn \
    share/applications/com.nimbrel.sonalyn.desktop \
    share/metainfo/com.nimbrel.sonalyn.metainfo.xml share/icons/hicolor/256x256/apps/com.nimbrel.sonalyn.png \
    share/sonalyn/icons/hicolor/scalable/apps/com.nimbrel.sonalyn-symbolic.svg \
    share/sonalyn/icons/hicolor/64x64/apps/com.nimbrel.sonalyn.png; do
    [ -e "$work/prefix/$file" ] || { echo "missing after install: $file"; exit 1; }
done
# The installed binary must not reach back into the build tree.
if readelf -d "$work/prefix/bin/sonalyn" | grep -q "$build"; then echo "rpath points into the build tree"; exit 1; fi

"$work/prefix/bin/sonalyn" list --help > /dev/null || { echo "the installed commands' module does not load"; exit 1; }
starts_headless "$work/prefix/bin/sonalyn" "$work" || { echo "the installed sonalyn did not start"; exit 1; }
echo "installed sonalyn started"

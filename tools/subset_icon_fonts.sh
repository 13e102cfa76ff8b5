#!/bin/sh
# Cuts the two icon fonts down to the glyphs `Icon` (src/ui/widgets/Icons.h)
# names; the program bundles the cut copies. Run it after adding an icon
# (tst_ThemeRendering fails until then). Needs Debian's python3-fonttools.
set -eu
cd "$(dirname "$0")/.."
codes=$(grep -o 'X([A-Za-z]*, 0x[0-9a-fA-F]*)' src/ui/widgets/Icons.h | sed 's/.*0x/U+/; s/)//' | paste -sd, -)
test -n "$codes" || { echo "no icons found in Icons.h" >&2; exit 1; }
for font in MaterialIcons-Regular MaterialIconsOutlined-Regular; do
    # Glyphs are drawn by code point: no ligatures; names and licence kept.
    /usr/bin/python3 -m fontTools.subset "assets/fonts/$font.ttf" --unicodes="$codes" \
        --layout-features='' --name-IDs='*' --name-languages='*' --name-legacy --notdef-outline \
        --output-file="assets/fonts/$font-subset.ttf"
    echo "$font-subset.ttf: $(wc -c <"assets/fonts/$font-subset.ttf") bytes"
done

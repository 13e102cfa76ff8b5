#!/bin/sh
# Fails when a C++ file we own differs from what the committed .clang-format
# makes of it; lists the files. `cmake --build build --target format` fixes them.
set -eu
cd "$(dirname "$0")/.."
files=$(find src host tests tools bench \( -name '*.cpp' -o -name '*.h' -o -name '*.mm' \) -type f | sort)
bad=""
for f in $files; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad="$bad $f"
done
if [ -n "$bad" ]; then
    echo "format: these files differ from .clang-format (cmake --build build --target format):" >&2
    for f in $bad; do echo "  $f" >&2; done
    exit 1
fi
echo "format: $(echo "$files" | wc -l) files match .clang-format"

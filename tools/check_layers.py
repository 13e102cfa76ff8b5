#!/usr/bin/python3
"""Checks that the layers of src/ include only downward, as
docs/architecture.md draws them, and that no page or widget reaches for a
composition root. Prints each offending include; exits 1 when there is one.

    check_layers.py [SRC_DIR]    (src/ beside this script's folder when not given)
"""
import os
import re
import sys

# Each layer and the layers it may include (itself included).
ORDER = ["core", "models", "platform", "services", "providers", "ui", "app"]
ALLOWED = {layer: set(ORDER[:i + 1]) for i, layer in enumerate(ORDER)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/')
# Names only the app layer may mention.
ROOT_NAMES = re.compile(r"\bAppRoot\b")


def main(src):
    problems = []
    for layer in ORDER:
        for folder, _, files in os.walk(os.path.join(src, layer)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp", ".mm", ".in")):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, src)
                with open(path, encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if match and match.group(1) in ORDER and match.group(1) not in ALLOWED[layer]:
                            problems.append("%s:%d: %s includes %s" % (rel, number, layer, line.strip()))
                        if layer != "app" and ROOT_NAMES.search(line):
                            problems.append("%s:%d: %s mentions the root: %s" % (rel, number, layer, line.strip()))
    for problem in problems:
        print(problem)
    print("layers: %s" % ("%d upward reference(s)" % len(problems) if problems else "every include points downward"))
    return 1 if problems else 0


if __name__ == "__main__":
    default = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "src")
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else default))

#!/usr/bin/python3
"""Writes a pseudo-translation of a Qt Linguist file.

Every text comes out marked, between "⟦" and "⟧", and made 40 % longer, so
a page shown in it shows at a glance what is left untranslated (no marks)
and what a longer language would clip. Place markers (%1, %n, %L1), rich
text tags and entities stay as they are, so the texts still work.

    pseudo_translation.py sonalyn.ts sonalyn_eo.ts   # then lrelease it
"""

import re
import sys
import xml.etree.ElementTree as ET

# What must not be touched inside a text: place markers, tags, entities.
KEEP = re.compile(r"%L?\d+|%n|<[^>]*>|&[a-zA-Z#0-9]+;")


def pseudo(text: str) -> str:
    if not text.strip():
        return text
    visible = len(KEEP.sub("", text))
    padding = "·" * max(1, (visible * 2 + 4) // 5)
    return "⟦" + text + padding + "⟧"


def main(source: str, target: str, language: str = "eo") -> int:
    tree = ET.parse(source)
    root = tree.getroot()
    root.set("language", language)
    for message in root.iter("message"):
        text = message.findtext("source") or ""
        translation = message.find("translation")
        if translation is None:
            translation = ET.SubElement(message, "translation")
        translation.attrib.pop("type", None)
        for child in list(translation):
            translation.remove(child)
        if message.get("numerus") == "yes":
            translation.text = None
            # Esperanto, like English, has two forms.
            for _ in range(2):
                ET.SubElement(translation, "numerusform").text = pseudo(text)
        else:
            translation.text = pseudo(text)
    tree.write(target, encoding="utf-8", xml_declaration=True)
    return 0


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.stderr.write(__doc__)
        sys.exit(64)
    sys.exit(main(*sys.argv[1:]))

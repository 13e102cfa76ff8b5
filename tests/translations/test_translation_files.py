#!/usr/bin/python3
"""The translation files are as lupdate would write them from today's
sources, and German is finished: lupdate, run on copies of the shipped files
with the options the build uses, changes none of them; the German file has no
entry waiting for a translation and none left over from a removed text; and
the English file gives both plural forms of every counted text.

    test_translation_files.py LUPDATE SOURCE_DIR TRANSLATIONS_DIR
"""
import difflib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

LUPDATE, SOURCES, TRANSLATIONS = sys.argv[1], sys.argv[2], sys.argv[3]
del sys.argv[1:4]

# As src/CMakeLists.txt runs lupdate: each file, and its extra options.
FILES = (
    ("sonalyn_de.ts", []),
    ("sonalyn_en.ts", ["-pluralonly"]),
    ("sonalyn.ts", []),
)
# Finished languages: every entry translated, nothing left over.
FINISHED = ("sonalyn_de.ts", "sonalyn_en.ts")


def source_files():
    found = []
    for folder, _, names in os.walk(SOURCES):
        found += [os.path.join(folder, n) for n in names if n.endswith((".cpp", ".h"))]
    return sorted(found)


class TranslationFiles(unittest.TestCase):

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="sonalyn-ts-")
        self.addCleanup(shutil.rmtree, self.work, True)

    def test_lupdate_changes_no_shipped_file(self):
        listing = os.path.join(self.work, "sources.lst")
        with open(listing, "w") as f:
            f.write("\n".join(source_files()) + "\n")
        for name, options in FILES:
            with self.subTest(file=name):
                shipped = os.path.join(TRANSLATIONS, name)
                copy = os.path.join(self.work, name)
                shutil.copyfile(shipped, copy)
                result = subprocess.run([LUPDATE, "-silent", "-locations", "none", "-no-obsolete", *options,
                                         "-I", SOURCES, "@" + listing, "-ts", copy],
                                        capture_output=True, text=True, timeout=300)
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(shipped, encoding="utf-8") as f:
                    before = f.read()
                with open(copy, encoding="utf-8") as f:
                    after = f.read()
                diff = "".join(difflib.unified_diff(before.splitlines(True), after.splitlines(True),
                                                    "translations/" + name, "as lupdate writes it"))
                self.assertEqual(before, after, "translations/%s is not current; run "
                                 "`cmake --build build --target update_translations` and translate what it "
                                 "adds:\n%s" % (name, diff))

    def test_finished_languages_have_nothing_left_to_do(self):
        for name in FINISHED:
            with self.subTest(file=name):
                root = ET.parse(os.path.join(TRANSLATIONS, name)).getroot()
                open_entries = []
                for context in root.iter("context"):
                    for message in context.iter("message"):
                        translation = message.find("translation")
                        kind = translation.get("type") if translation is not None else "missing"
                        forms = [f.text for f in translation.iter("numerusform")] if translation is not None else []
                        empty = not forms and not (translation is not None and translation.text)
                        if kind in ("unfinished", "vanished", "obsolete", "missing") or empty or \
                                (message.get("numerus") == "yes" and (len(forms) < 2 or not all(forms))):
                            open_entries.append("%s: %r (%s)" % (context.findtext("name"), message.findtext("source"),
                                                                 kind or "empty"))
                self.assertEqual(open_entries, [], "translations/%s has entries not done:\n%s"
                                 % (name, "\n".join(open_entries)))

    def test_the_template_holds_every_text_untranslated(self):
        root = ET.parse(os.path.join(TRANSLATIONS, "sonalyn.ts")).getroot()
        self.assertIsNone(root.get("language"), "the template names no language")
        translated = [m.findtext("source") for m in root.iter("message")
                      if (m.find("translation") is not None and m.find("translation").get("type") != "unfinished")]
        self.assertEqual(translated, [], "the template carries translations")


if __name__ == "__main__":
    unittest.main(verbosity=2)

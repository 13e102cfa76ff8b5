#!/usr/bin/python3
"""Untranslated text, found by a pseudo-translation: the template with every
text marked "⟦…⟧" and made longer (tools/pseudo_translation.py), built with
lrelease, dropped where a translator drops a new language and chosen with
LANGUAGE=eo. The real program then shows every page, a dialog and its tray
menu, read through the accessibility tree and the menu's D-Bus interface as
a screen reader and a tray host read them; the command line prints its help
and an error. Whatever text is neither marked nor exempt (untranslated.json
says what is exempt and why) is listed. Each run stores autoUpdate off first.

    test_pseudo_translation.py SONALYN_BINARY TEST_DATA_DIR SOURCE_DIR LRELEASE
"""
import json
import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import prepare_home, stop  # noqa: E402
from polling import until  # noqa: E402
from screenreader import TREE_TIMEOUT, ReaderCase  # noqa: E402

SONALYN, DATA, SOURCE, LRELEASE = sys.argv[1:5]
del sys.argv[1:5]

HERE = os.path.dirname(os.path.abspath(__file__))
MARKED = re.compile(r"⟦[^⟦⟧]*⟧")
LETTER = re.compile(r"[^\W\d_]")
# The pages in the order of their shortcuts, each with a text only it shows
# (found marked or not: the pseudo-translation keeps the English inside).
PAGES = (("devices", "macos-out-"), ("settings", "Minimize to Tray"), ("about", "How It Works"),
         ("log", "Sonalyn starting up"))


def without_marked(text):
    """`text` with every marked part blanked: one inside another (a place
    holder's text put into a marked text), and one that a line break splits
    (Qt wraps the help's columns), the line breaks kept."""
    while True:
        blanked = MARKED.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)
        if blanked == text:
            return text
        text = blanked


def device_names():
    """The system names of the stand-in report's devices."""
    with open(os.path.join(DATA, "system_profiler", "normal.json"), encoding="utf-8") as f:
        report = json.load(f)
    names = []

    def walk(node):
        if isinstance(node, dict):
            if "coreaudio_device_transport" in node or "coreaudio_output_source" in node or \
                    "coreaudio_input_source" in node:
                names.append(node.get("_name", ""))
            for value in node.values():
                walk(value)
        elif isinstance(node, list):
            for value in node:
                walk(value)
    walk(report)
    return [n for n in names if n]


def family_names():
    """The theme families' display names, as the catalogue spells them."""
    with open(os.path.join(SOURCE, "src", "core", "theme", "ThemeFamily.cpp"), encoding="utf-8") as f:
        return re.findall(r'\{"[a-z0-9-]+", "([^"]+)"', f.read())


class Exemptions:
    """untranslated.json: each entry a pattern, the places it holds in
    ("window", "tray", "command line"; all when none are named) and why."""

    def __init__(self):
        with open(os.path.join(HERE, "untranslated.json"), encoding="utf-8") as f:
            entries = json.load(f)
        self.rules = []
        for entry in entries:
            if "pattern" in entry:
                patterns = [entry["pattern"]]
            else:
                # The names of what the test shows, read from where they are kept.
                patterns = [re.escape(n) for n in {"device names": device_names,
                                                   "theme family names": family_names}[entry["names"]]()]
            for pattern in patterns:
                self.rules.append((re.compile(pattern), entry.get("where"), entry["why"]))

    def unmarked(self, text, where):
        """What is left of `text` once the marked parts and what is exempt
        here are taken out, or None when no letter is left."""
        rest = without_marked(text)
        for pattern, places, _ in sorted(self.rules, key=lambda r: -len(r[0].pattern)):
            if places is None or where in places:
                rest = pattern.sub(" ", rest)
        return rest.strip() if LETTER.search(rest) else None


class PseudoTranslation(ReaderCase):
    """One X server, one session bus with an accessibility bus, and one
    pseudo-translation for the class; a HOME of its own for each test."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.exempt = Exemptions()

        # The pseudo-translation, built now from the template the sources
        # make, so it holds every text marked today.
        pseudo_ts = os.path.join(cls.root, "sonalyn_eo.ts")
        subprocess.run([sys.executable, os.path.join(SOURCE, "tools", "pseudo_translation.py"),
                        os.path.join(SOURCE, "translations", "sonalyn.ts"), pseudo_ts, "eo"], check=True, timeout=60)
        cls.qm = os.path.join(cls.root, "sonalyn_eo.qm")
        subprocess.run([LRELEASE, "-silent", pseudo_ts, "-qm", cls.qm], check=True, timeout=60)

        from hosts import Bus
        cls.bus = Bus(cls.env["DBUS_SESSION_BUS_ADDRESS"])
        cls.addClassCleanup(cls.bus.close)

    def setUp(self):
        self.home = os.path.join(self.root, self.id().rsplit(".", 1)[-1])
        prepare_home(self.home, DATA)
        translations = os.path.join(self.home, ".local", "share", "com.nimbrel.sonalyn", "translations")
        os.makedirs(translations)
        shutil.copyfile(self.qm, os.path.join(translations, "sonalyn_eo.qm"))
        self.app = None
        self.found = []  # (where, what, the unmarked rest)
        self.last_tree = []

    def tearDown(self):
        stop(self.app)

    def program_env(self):
        # A messages locale that is not C, else LANGUAGE is not heard.
        env = dict(self.env, HOME=self.home, PATH=os.path.join(self.home, "bin") + ":" + os.environ["PATH"],
                   LANG="C.UTF-8", LC_MESSAGES="eo", LANGUAGE="eo")
        env.pop("LC_ALL", None)  # it would win over the messages locale
        return env

    def check(self, where, what, text, blanked=None):
        """`blanked`: `text` with its marked parts blanked already (by a
        reading of more than it)."""
        rest = self.exempt.unmarked(text if blanked is None else blanked, where)
        # Each text once, where it was first seen (the page tabs are on every page).
        if rest is not None and not any(f[0] == where and f[2] == text for f in self.found):
            self.found.append((where, what, text, rest))

    def report(self):
        return "%d texts are not marked for translation:\n%s" % (len(self.found), "\n".join(
            "  %-12s %-40s %r" % (where, what[:40], text) for where, what, text, _ in self.found))

    # ---- the window, through the accessibility tree ----

    def showing(self, landmark):
        nodes = self.tree()
        return nodes if any(landmark in n.name or landmark in n.description for n in nodes) else None

    def read_window(self, where, nodes):
        for node in nodes:
            if node.role == "application":
                continue  # the program's name
            # What is typed into a field is the user's; its name is ours.
            for kind, text in (("name", node.name), ("description", node.description)):
                if text:
                    self.check("window", "%s: %s %s" % (where, node.role, kind), text)

    def main_window(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.app.pid)], env=self.env,
                               capture_output=True, text=True, timeout=30).stdout.split()
        return found[0] if found else None

    def press_named(self, part):
        """Presses, through the tree, the showing button whose name holds `part`."""
        button = next((n for n in self.tree() if "button" in n.role and part in n.name), None)
        self.assertIsNotNone(button, "no button %r\n%s" % (part, self.outline()))
        self.press(button)

    # ---- the tray menu, as a tray host reads it ----

    def read_tray(self):
        from hosts import MENU
        name = "org.kde.StatusNotifierItem-%d-1" % self.app.pid
        until(lambda: self.bus.owner(name), timeout=TREE_TIMEOUT, what="the tray item on the session bus")
        _, (_, _, children) = self.bus.call(name, "/MenuBar", MENU, "GetLayout", "iias", 0, -1, [])

        def walk(children):
            for _, props, grandchildren in children:
                for key in ("label", "accessible-desc"):
                    if props.get(key) and props.get("visible", True):
                        self.check("tray", "menu " + key, props[key])
                walk(grandchildren)
        walk(children)
        title, tooltip = (self.bus.get(name, "/StatusNotifierItem", "org.kde.StatusNotifierItem", p)
                          for p in ("Title", "ToolTip"))
        self.check("tray", "title", title)
        for part, text in zip(("tooltip title", "tooltip text"), tooltip[2:4]):
            if text:
                self.check("tray", part, text)

    # ---- the tests ----

    def test_every_text_of_the_window_and_the_tray_is_marked(self):
        self.app = subprocess.Popen([SONALYN], env=dict(self.program_env(), QT_QPA_PLATFORM="xcb",
                                                        QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        until(lambda: self.showing(PAGES[0][1]), timeout=TREE_TIMEOUT, interval=0.5, explain=self.outline,
              what="the devices page in the accessibility tree")
        window = until(self.main_window, timeout=TREE_TIMEOUT, what="the main window")
        self.xdotool("windowfocus", "--sync", window)
        for number, (page, landmark) in enumerate(PAGES, 1):
            self.xdotool("key", "ctrl+%d" % number)
            nodes = until(lambda: self.showing(landmark), timeout=TREE_TIMEOUT, interval=0.5, explain=self.outline,
                          what="the %s page" % page)
            self.read_window(page, nodes)
            if page == "settings":
                # A dialog over the page: the one that asks before all names go.
                self.press_named("Clear All")
                nodes = until(lambda: self.showing("Cancel") and self.showing("Clear All Custom Names?"),
                              timeout=TREE_TIMEOUT, interval=0.5, explain=self.outline, what="the dialog")
                self.read_window("clear-all dialog", nodes)
                self.xdotool("key", "Escape")
        self.read_tray()
        if self.found:
            self.fail(self.report())

    def test_every_text_of_the_command_line_is_marked(self):
        helps = [[command, "--help"] for command in ("list", "default", "next", "rename", "test-sound", "prefer")]
        for arguments in (["--help"], *helps, ["rename"], ["no-such-command"], ["--bogus"], ["list", "--bogus"]):
            with self.subTest(arguments=arguments):
                result = subprocess.run([SONALYN, *arguments], env=dict(self.program_env(), QT_QPA_PLATFORM="offscreen"),
                                        capture_output=True, text=True, timeout=60)
                for output in (result.stdout, result.stderr):
                    # Marked as a whole, so that a text Qt wraps over lines counts as one.
                    for line, blanked in zip(output.splitlines(), without_marked(output).splitlines()):
                        if line.strip():
                            self.check("command line", " ".join(arguments), line, blanked)
        if self.found:
            self.fail(self.report())


if __name__ == "__main__":
    unittest.main(verbosity=2)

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
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import BUS_CONFIG, Desktop, prepare_home, read_line, stop  # noqa: E402
from polling import until  # noqa: E402

SONALYN, DATA, SOURCE, LRELEASE = sys.argv[1:5]
del sys.argv[1:5]

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
HERE = os.path.dirname(os.path.abspath(__file__))
TREE_TIMEOUT = 90.0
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


class PseudoTranslation(unittest.TestCase):
    """One X server, one session bus with an accessibility bus, and one
    pseudo-translation for the class; a HOME of its own for each test."""

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="sonalyn-pseudo-")
        cls.addClassCleanup(shutil.rmtree, cls.root, True)
        cls.exempt = Exemptions()

        # The pseudo-translation, built now from the template the sources
        # make, so it holds every text marked today.
        pseudo_ts = os.path.join(cls.root, "sonalyn_eo.ts")
        subprocess.run([sys.executable, os.path.join(SOURCE, "tools", "pseudo_translation.py"),
                        os.path.join(SOURCE, "translations", "sonalyn.ts"), pseudo_ts, "eo"], check=True, timeout=60)
        cls.qm = os.path.join(cls.root, "sonalyn_eo.qm")
        subprocess.run([LRELEASE, "-silent", pseudo_ts, "-qm", cls.qm], check=True, timeout=60)

        runtime = os.path.join(cls.root, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("DBUS_", "AT_SPI_", "XDG_", "DISPLAY", "WAYLAND_", "LC_", "LANG"))}
        env.update(XDG_RUNTIME_DIR=runtime, HOME=cls.root)
        screen = Desktop(env, tray=False)
        cls.addClassCleanup(screen.close)
        env["DISPLAY"] = screen.display

        config = os.path.join(cls.root, "session.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG % runtime)
        bus, address = read_line(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address={fd}"],
                                 env, stderr=subprocess.DEVNULL)
        cls.addClassCleanup(stop, bus)
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], env=env, start_new_session=True,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cls.addClassCleanup(stop, launcher, True)
        cls.env = env
        until(lambda: cls._a11y_bus_ready(launcher), timeout=60, what="the accessibility bus on the session bus")

        os.environ.update(env)
        for key in [k for k in os.environ if k.startswith("AT_SPI_")]:
            del os.environ[key]
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib
        import pyatspi
        from hosts import Bus
        cls.GLib, cls.pyatspi = GLib, pyatspi
        cls.desktop = pyatspi.Registry.getDesktop(0)
        cls.desktop.set_cache_mask(Atspi.Cache.NONE)
        cls.bus = Bus(address)
        cls.addClassCleanup(cls.bus.close)

    @classmethod
    def _a11y_bus_ready(cls, launcher):
        if launcher.poll() is not None:
            raise AssertionError("%s ended with exit code %s" % (BUS_LAUNCHER, launcher.returncode))
        result = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                                 "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                                env=cls.env, capture_output=True, text=True, timeout=30)
        return result.returncode == 0 and bool(result.stdout.strip())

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
        return dict(self.env, HOME=self.home, PATH=os.path.join(self.home, "bin") + ":" + os.environ["PATH"],
                    LANG="C.UTF-8", LC_MESSAGES="eo", LANGUAGE="eo")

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

    def _pump(self):
        context = self.GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def application(self):
        self._pump()
        if self.app.poll() is not None:
            raise AssertionError("sonalyn ended early with exit code %s" % self.app.returncode)
        for i in range(self.desktop.childCount):
            try:
                child = self.desktop.getChildAtIndex(i)
                if child is not None and child.get_process_id() == self.app.pid:
                    return child
            except self.GLib.Error:
                continue
        return None

    def tree(self):
        """The showing objects: (role, name, description, editable)."""
        root = self.application()
        nodes = []

        def walk(acc, depth):
            try:
                states = acc.getState()
                if depth and not states.contains(self.pyatspi.STATE_SHOWING):
                    return
                nodes.append((acc.getRoleName(), acc.name or "", acc.description or "",
                              states.contains(self.pyatspi.STATE_EDITABLE)))
                for i in range(acc.childCount):
                    child = acc.getChildAtIndex(i)
                    if child is not None:
                        walk(child, depth + 1)
            except (self.GLib.Error, NotImplementedError):
                return
        if root is not None:
            walk(root, 0)
        self.last_tree = nodes
        return nodes

    def outline(self):
        return "the tree as read last:\n" + "\n".join("  %s %r %r" % n[:3] for n in self.last_tree)

    def showing(self, landmark):
        nodes = self.tree()
        return nodes if any(landmark in n[1] or landmark in n[2] for n in nodes) else None

    def read_window(self, where, nodes):
        for role, name, description, editable in nodes:
            if role == "application":
                continue  # the program's name
            # What is typed into a field is the user's; its name is ours.
            for kind, text in (("name", name), ("description", description)):
                if text:
                    self.check("window", "%s: %s %s" % (where, role, kind), text)

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            raise AssertionError("xdotool %s failed: %s" % (" ".join(args), result.stderr))
        return result.stdout.split()

    def main_window(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.app.pid)], env=self.env,
                               capture_output=True, text=True, timeout=30).stdout.split()
        return found[0] if found else None

    def press_named(self, part):
        """Presses, through the tree, the showing button whose name holds `part`."""
        root = self.application()

        def find(acc, depth):
            states = acc.getState()
            if depth and not states.contains(self.pyatspi.STATE_SHOWING):
                return None
            if "button" in acc.getRoleName() and part in (acc.name or ""):
                return acc
            for i in range(acc.childCount):
                child = acc.getChildAtIndex(i)
                hit = find(child, depth + 1) if child is not None else None
                if hit is not None:
                    return hit
            return None
        button = find(root, 0)
        self.assertIsNotNone(button, "no button %r\n%s" % (part, self.outline()))
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("Press") if "Press" in names else 0)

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

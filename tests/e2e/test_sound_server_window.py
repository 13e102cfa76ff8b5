#!/usr/bin/python3
"""The window and the tray on the sound-server source, as a screen reader and
a tray host read them: the real program under an X server, a session bus and
an accessibility bus of the test's own (see screenreader.py), no
system_profiler anywhere on PATH, and a sound server of its own
(soundserver.py: PulseAudio, or PipeWire when SONALYN_TEST_SOUND_SERVER says
so) that is not running when the program starts. One run of the program for
the class; it stores autoUpdate off first, so nothing is sent to the maker's
server.

    test_sound_server_window.py SONALYN_BINARY TEST_DATA_DIR
"""
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import stop, write_settings  # noqa: E402
from hosts import ITEM, Bus, Tray  # noqa: E402
from polling import until  # noqa: E402
from screenreader import TREE_TIMEOUT, ReaderCase  # noqa: E402
from soundserver import SoundServer  # noqa: E402

SONALYN = sys.argv[1]  # then the test data folder, which these tests need not read
del sys.argv[1:3]

UNREACHABLE = "Sonalyn can't reach the sound server (PulseAudio or PipeWire)"
UNREACHABLE_LINE = "Can't reach the sound server (PulseAudio or PipeWire)"
NOTHING = "The sound server reports no output or input devices"
NOTHING_LINE = "The sound server reports no devices"
NO_OUTPUTS = "The sound server reports no output devices"
NOTICES = (UNREACHABLE, "The sound server reports no ")
TRAY_LINES = (UNREACHABLE_LINE, NOTHING_LINE)
# What stood in for the devices of a server that was not there.
STAND_INS = ("Default Output Device", "Default Input Device")
TWIN = "USB Audio Device"
PLAY, PLAYING = "Play Test Sound", "Playing\u2026"


class ItemTray(Tray):
    """The program's tray item read at its own bus name: the menu and the
    tooltip as any host would read them, with no host on the bus."""

    def item(self):
        name = "org.kde.StatusNotifierItem-%d-1" % self.pid
        return (name, "/StatusNotifierItem") if self.bus.owner(name) else None

    def tooltip(self):
        """The tooltip's title and body."""
        return tuple(self.bus.get_variant(*self.wait(), ITEM, "ToolTip").unpack()[2:])


class Reading:
    """What the window and the tray say at one moment."""

    def __init__(self, nodes, tray):
        self.nodes = nodes
        self.notices = [n.name for n in nodes if n.role == "label" and n.name.startswith(NOTICES)]
        # A card says its id in its description; its name is the name shown,
        # then ", Default" for the default.
        self.cards = [n for n in nodes if n.description.startswith("ID: ")]
        self.names = sorted(self.shown(c) for c in self.cards)
        self.fields = [n for n in nodes if n.text is not None]
        self.lines = tray.lines()
        self.why = [line for line in self.lines if line in TRAY_LINES]
        self.entries = sorted(line[4:] for line in self.lines if line.startswith(("[x] ", "[ ] ")))
        try:
            self.tooltip = tray.tooltip()
        except AssertionError as error:
            self.tooltip = ("(no tooltip: %s)" % error,)

    @staticmethod
    def shown(card):
        return card.name[:-len(", Default")] if card.name.endswith(", Default") else card.name

    def default_output(self):
        for card in self.cards:
            output = any(n.name == "Output device" for n in self.nodes if n.within(card))
            if output and card.name.endswith(", Default"):
                return self.shown(card)
        return None

    def words(self):
        return [w for n in self.nodes for w in n.words()] + self.lines + list(self.tooltip)

    def __str__(self):
        return ("notices %r\ncards %r\nname fields %d\ntray menu %r\ntooltip %r"
                % (self.notices, self.names, len(self.fields), self.lines, self.tooltip))


class OnTheSoundServer(ReaderCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.server = SoundServer(os.path.join(cls.root, "server"))
        cls.addClassCleanup(cls.server.stop)

        # Heard from the start, so the program knows at once that a reader
        # listens: a change too short to be seen in the tree is still heard.
        cls.heard = []
        cls.listener = cls.Atspi.EventListener.new(cls._heard)
        for kind in ("object:property-change:accessible-name", "object:state-changed:sensitive"):
            cls.listener.register(kind)

        cls.home = os.path.join(cls.root, "home")
        os.makedirs(os.path.join(cls.home, "runtime"), mode=0o700)
        store = os.path.join(cls.home, "Documents", "Sonalyn")
        os.makedirs(store)
        write_settings(store)
        env = dict(cls.env, HOME=cls.home, XDG_RUNTIME_DIR=os.path.join(cls.home, "runtime"),
                   PULSE_SERVER="unix:" + cls.server.socket, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        env.pop("QT_QPA_PLATFORMTHEME", None)
        if shutil.which("system_profiler", path=env["PATH"]):
            raise AssertionError("a system_profiler on PATH would stand in for the sound server")
        cls.app = subprocess.Popen([SONALYN], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        cls.addClassCleanup(stop, cls.app)
        bus = Bus(env["DBUS_SESSION_BUS_ADDRESS"])
        cls.addClassCleanup(bus.close)
        cls.tray = ItemTray(bus, cls.app.pid)

    @classmethod
    def _heard(cls, event):
        """Whose object changed (its description names its card), and its
        name read as soon as the change is heard: the change does not carry it."""
        try:
            source = event.source
            if source.get_process_id() != cls.app.pid:
                return
            cls.heard.append((event.type, source.get_description() or "", source.get_name() or "", event.detail1))
        except cls.GLib.Error:  # an object gone before it was asked
            pass

    def setUp(self):
        self.last_tree = []
        window = until(self.main_window, timeout=TREE_TIMEOUT, what="the main window")
        self.xdotool("windowfocus", "--sync", window)

    def page(self, number, *names):
        """Shows the page with ctrl+NUMBER, once the tree shows every one of `names`."""
        self.xdotool("key", "ctrl+%d" % number)
        until(lambda: all(any(n.name == name for n in self.tree()) for name in names), timeout=TREE_TIMEOUT,
              interval=0.5, explain=self.outline, what="the page with %r" % (names,))

    def reading(self):
        return Reading(self.tree(), self.tray)

    # ---- the tests ----

    def test_the_page_and_the_tray_say_what_the_server_has(self):
        self.page(1, "Audio Devices")
        # Null sinks have no port, card or bus: their node names tell them apart.
        twins = ["%s (%s)" % (TWIN, node) for node in ("usb_a", "usb_b")]
        # What happens, then what the window and the tray say: the page's
        # notice, the cards' names and the tray's line of why (None: none).
        steps = [
            ("nothing at the socket", None, UNREACHABLE, [], UNREACHABLE_LINE),
            ("the server starts empty", self.server.start, NOTHING, [], NOTHING_LINE),
            ("an input comes", lambda: self.server.load_source("studio_mic", "Studio Mic"), NO_OUTPUTS,
             ["Studio Mic"], None),
            ("two outputs of one name come", self.twins_come, None, ["Studio Mic", *twins], None),
            ("the server stops", self.server.stop, UNREACHABLE, [], UNREACHABLE_LINE),
        ]
        for what, change, notice, names, why in steps:
            with self.subTest(what):
                if change:
                    change()

                def reads_so():
                    now = self.reading()
                    shown = now.names == sorted(names)
                    said = [n for n in now.notices if n.startswith(notice)] if notice else not now.notices
                    return now if shown and said and now.why == ([why] if why else []) else None
                now = until(reads_so, timeout=TREE_TIMEOUT, interval=0.5, what="the window and tray after " + what,
                            explain=lambda: "%s\n%s" % (self.reading(), self.outline()))
                self.assertEqual(len(now.notices), 1 if notice else 0, now)
                # Nothing stands in for a device that is not there: no card, so
                # nothing can take a name; one field for each card.
                self.assertEqual(len(now.fields), len(now.cards), now)
                self.assertEqual([w for w in now.words() if any(s in w for s in STAND_INS)], [], now)
                # The tray offers what the cards show, under the same names.
                self.assertEqual(now.entries, now.names, now)
                default = now.default_output()
                self.assertEqual(now.tooltip, ("Sonalyn", default or why or ""), now)
                if set(twins) <= set(names):
                    self.twins_are_told_apart(now, twins)

    def twins_come(self):
        self.server.load_sink("usb_a", TWIN)
        self.server.load_sink("usb_b", TWIN)

    def twins_are_told_apart(self, now, shown):
        twins = [next(c for c in now.cards if Reading.shown(c) == name) for name in shown]
        for card, name in zip(twins, shown):
            # Each control says whose it is, with the detail.
            controls = [n for n in now.nodes if n.within(card) and n.role == "push button"]
            self.assertTrue(controls and all(n.description == name for n in controls),
                            "%s\n%s" % (name, self.outline()))

        # Play Test Sound says that it plays, and waits, while the chime plays.
        card = twins[0]
        button = next((n for n in now.nodes if n.within(card) and n.name == PLAY), None)
        self.assertIsNotNone(button, self.outline())

        def presses():
            """Whether the button took clicks, and what it read then, each time that changed."""
            self._pump()
            return [(name, bool(detail)) for kind, whose, name, detail in self.heard
                    if whose == shown[0] and kind == "object:state-changed:sensitive"]
        # Read at once as each change comes in: the chime lasts a third of a
        # second, so a reader held up longer than that (a loaded machine)
        # reads the name after it came back. The button must wait and come
        # back every time, and read "Playing…" while it waits at least once
        # in three chimes.
        readings = []
        for _ in range(3):
            del self.heard[:]
            self.press(button)
            heard = until(lambda: (lambda seen: seen if seen and seen[-1][1] else None)(presses()),
                          timeout=TREE_TIMEOUT, interval=0.01, what="Play Test Sound to wait and come back",
                          explain=lambda: "heard %r" % (self.heard,))
            self.assertEqual([enabled for _, enabled in heard], [False, True], self.heard)
            self.assertEqual(heard[-1][0], PLAY, self.heard)
            readings.append(heard[0][0])
            if readings[-1] == PLAYING:
                break
        self.assertIn(PLAYING, readings, self.heard)
        # The other twin's button played nothing.
        self.assertFalse([h for h in self.heard if h[1] == shown[1] and h[0] == "object:state-changed:sensitive"],
                         self.heard)
        until(lambda: next((n for n in self.tree() if n.within(card) and n.name == PLAY and n.enabled), None),
              timeout=TREE_TIMEOUT, explain=self.outline, what="Play Test Sound again")

    def test_clearing_the_log_view_says_the_file_is_kept(self):
        self.page(4, "Clear log")
        clear = next(n for n in self.tree() if n.name == "Clear log" and "button" in n.role)
        self.press(clear)
        said = "Cleared the view. The log file is kept: "

        def cleared():
            return next((n.name for n in self.tree() if n.name.startswith(said)), None)
        text = until(cleared, timeout=TREE_TIMEOUT, interval=0.5, explain=self.outline, what="the cleared view")
        self.assertNotIn("No log entries yet.", [n.name for n in self.last_tree], self.outline())
        # It names the day's file, and the file keeps its lines.
        path = text[len(said):]
        self.assertTrue(path.startswith(os.path.join(self.home, ".local", "share")), text)
        with open(path, encoding="utf-8") as f:
            self.assertIn("Sonalyn starting up", f.read())
        self.page(1, "Audio Devices")


if __name__ == "__main__":
    unittest.main(verbosity=2)

#!/usr/bin/python3
"""The devices page as a screen reader reads it: the real program under an X
server, a session bus and an accessibility bus of the test's own, read
through the accessibility tree alone and driven with keys alone. A stand-in
system_profiler comes first on PATH; every run stores autoUpdate off first, so
nothing is sent to the maker's server.

    test_accessibility.py SONALYN_BINARY TEST_DATA_DIR
"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import prepare_home, stop  # noqa: E402
from polling import until  # noqa: E402
from screenreader import TREE_TIMEOUT, ReaderCase  # noqa: E402

SONALYN, DATA = sys.argv[1], sys.argv[2]
del sys.argv[1:3]

# The devices of system_profiler/normal.json, with the ids the program derives
# from their system names.
SPEAKERS = ("MacBook Pro Speakers", "macos-out-4160761821830986960")
MICROPHONE = ("MacBook Pro Microphone", "macos-in-4966560316530928590")
NEW_NAME = "Café Microphone"

MAX_TABS = 40


class ScreenReader(ReaderCase):
    """One X server and one pair of buses for the class; one run of the
    program, in a HOME of its own, for each test."""

    def setUp(self):
        self.home = os.path.join(self.root, self.id().rsplit(".", 1)[-1])
        prepare_home(self.home, DATA)
        self.app = None
        self.last_tree = []

    def tearDown(self):
        stop(self.app)

    def start(self):
        env = dict(self.env, HOME=self.home, PATH=os.path.join(self.home, "bin") + ":" + os.environ["PATH"],
                   QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        env.pop("QT_QPA_PLATFORMTHEME", None)
        self.app = subprocess.Popen([SONALYN], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)

    def card(self, nodes, name, device_id):
        """The smallest object whose showing parts speak both the name and the
        id, and no other device's id."""
        others = [d[1] for d in (SPEAKERS, MICROPHONE) if d[1] != device_id]
        best = None
        for node in nodes:
            words = " | ".join(w for n in nodes if n.within(node) for w in n.words())
            if name in words and device_id in words and not any(o in words for o in others):
                if best is None or len(node.path) > len(best.path):
                    best = node
        return best

    def speaks(self, nodes, card, text):
        return any(text in w for n in nodes if n.within(card) for w in n.words())

    def wait_for_cards(self):
        def read():
            nodes = self.tree()
            cards = [self.card(nodes, *d) for d in (SPEAKERS, MICROPHONE)]
            return (nodes, cards) if all(cards) else None
        return until(read, timeout=TREE_TIMEOUT, interval=0.5, explain=self.outline,
                     what="every device's name and id in the accessibility tree")

    # ---- the tests ----

    def test_the_devices_page_speaks_every_name_and_id(self):
        self.start()
        nodes, (speakers, microphone) = self.wait_for_cards()
        self.assertNotEqual(speakers.path, microphone.path)
        for card, (name, _) in ((speakers, SPEAKERS), (microphone, MICROPHONE)):
            # A device's own name, never renamed: no "System: " line is shown.
            self.assertFalse(self.speaks(nodes, card, "System: "),
                             "%s shows a System: line before any rename\n%s" % (name, self.outline()))
            fields = [n for n in nodes if n.within(card) and n.text is not None]
            self.assertEqual(len(fields), 1, "%s has not exactly one name field\n%s" % (name, self.outline()))
            self.assertTrue(fields[0].name, "the name field of %s has no name\n%s" % (name, self.outline()))
        # A button read out as just "button" cannot be told from the others.
        unnamed = [n for n in nodes if "button" in n.role and not n.name.strip()]
        self.assertEqual(unnamed, [], "buttons without a name\n%s" % self.outline())
        self.app.terminate()  # SIGTERM ends it the ordinary way
        self.assertEqual(self.app.wait(timeout=30), 0)

    def test_switches_and_the_variant_selector_read_as_what_they_are(self):
        self.start()
        self.wait_for_cards()
        window = until(self.main_window, timeout=TREE_TIMEOUT, what="the main window")
        self.xdotool("windowfocus", "--sync", window)
        self.xdotool("key", "ctrl+2")  # Settings

        def settings():
            nodes = self.tree()
            named = {n.name: n for n in nodes}
            wanted = ("Minimize to Tray", "Run at Startup", "Dark", "Light", "Hi-Con")
            return named if all(name in named for name in wanted) else None
        named = until(settings, timeout=TREE_TIMEOUT, interval=0.5, explain=self.outline, what="the settings page")
        # A switch is a button that is pressed or not (Qt 6.4 has no toggle-button
        # role), never a check box; the selector is three radio buttons.
        for switch in ("Minimize to Tray", "Run at Startup", "Dyslexia-Friendly Font"):
            self.assertIn(named[switch].role, ("push button", "toggle button"), self.outline())
            self.assertFalse(named[switch].checked, self.outline())
        for segment in ("Dark", "Light", "Hi-Con"):
            self.assertEqual(named[segment].role, "radio button", self.outline())
        self.assertTrue(named["Dark"].checked and not named["Light"].checked, self.outline())
        self.app.terminate()
        self.assertEqual(self.app.wait(timeout=30), 0)

    def test_a_device_renamed_with_keys_reads_back_its_new_name(self):
        self.start()
        self.wait_for_cards()
        window = until(self.main_window, timeout=TREE_TIMEOUT, what="the main window")
        self.xdotool("windowfocus", "--sync", window)

        # Tab until the tree says the microphone's name field has the focus.
        steps = []

        def field_focused():
            nodes = self.tree()
            card = self.card(nodes, *MICROPHONE)
            node = self.focused(nodes)
            return node if card and node and node.within(card) and node.text is not None else None

        reached = None
        previous = None
        for _ in range(MAX_TABS):
            self.xdotool("key", "Tab")
            previous = self.focus_moved_from(previous)
            steps.append(previous)
            reached = field_focused()
            if reached:
                break
        record = "\n".join("Tab %d: %s" % (i + 1, ("%s %r" % (n.role, n.name)) if n else "(nothing focused)")
                           for i, n in enumerate(steps))
        self.assertIsNotNone(reached, "Tab never reached the name field of %s in %d presses\n%s\n%s"
                             % (MICROPHONE[0], MAX_TABS, record, self.outline()))

        self.xdotool("type", "--delay", "50", NEW_NAME)
        until(lambda: getattr(field_focused(), "text", None) == NEW_NAME, timeout=30, explain=self.outline,
              what="the typed name in the focused field")
        self.xdotool("key", "Return")

        def renamed():
            nodes = self.tree()
            card = self.card(nodes, NEW_NAME, MICROPHONE[1])
            return card if card and self.speaks(nodes, card, "System: " + MICROPHONE[0]) else None
        card = until(renamed, timeout=TREE_TIMEOUT, interval=0.5, explain=self.outline,
                     what="the new name, the id and the System: line in one card")
        nodes = self.last_tree
        # The other card is as it was.
        speakers = self.card(nodes, *SPEAKERS)
        self.assertIsNotNone(speakers, self.outline())
        self.assertFalse(self.speaks(nodes, speakers, "System: "), self.outline())
        self.assertFalse(speakers.within(card) or card.within(speakers), self.outline())
        # Read in order: each section's heading before its card, also now
        # that the rename has redrawn the list.
        headings = [n for n in nodes if n.role == "heading"]
        self.assertEqual([n.name for n in headings], ["Output Devices (1)", "Input Devices (1)"], self.outline())
        at = {id(n): i for i, n in enumerate(nodes)}
        self.assertLess(at[id(headings[0])], at[id(speakers)], self.outline())
        self.assertLess(at[id(speakers)], at[id(headings[1])], self.outline())
        self.assertLess(at[id(headings[1])], at[id(card)], self.outline())
        # The destinations are page tabs, the one shown selected.
        tabs = [n.name for n in nodes if n.role == "page tab"]
        self.assertEqual(tabs, ["Devices", "Settings", "About", "Log"], self.outline())

        self.app.terminate()
        self.assertEqual(self.app.wait(timeout=30), 0)

    def test_hide_is_undone_through_the_tree(self):
        """Hide, pressed as a screen reader presses it, says so with an Undo;
        the focus goes to the next card's name field, and Undo brings the card
        back with the focus in its own."""
        self.start()
        nodes, (speakers, _) = self.wait_for_cards()
        window = until(self.main_window, timeout=TREE_TIMEOUT, what="the main window")
        self.xdotool("windowfocus", "--sync", window)
        hide = next((n for n in nodes if n.within(speakers) and "button" in n.role and n.name == "Hide"), None)
        self.assertIsNotNone(hide, self.outline())
        self.press(hide)

        # One reading: the card gone, the bar with its Undo, and the focus in
        # the next card's name field (it moves there before the bar shows).
        def hidden():
            nodes = self.tree()
            undo = next((n for n in nodes if "button" in n.role and n.name == "Undo"), None)
            left = self.card(nodes, *SPEAKERS)  # or its row under Hidden, with no field
            gone = left is None or not any(n.text is not None for n in nodes if n.within(left))
            mic, node = self.card(nodes, *MICROPHONE), self.focused(nodes)
            moved = mic and node and node.within(mic) and node.text is not None
            return (nodes, undo) if undo and gone and moved else None
        nodes, undo = until(hidden, timeout=TREE_TIMEOUT, interval=0.2, explain=self.outline,
                            what="the speakers' card gone, an Undo in the message bar, the focus in the next "
                                 "card's name field")
        self.press(undo)  # before the bar's time is up
        self.assertTrue(any("Hid \u201c%s\u201d." % SPEAKERS[0] in n.words() for n in nodes), self.outline())
        self.assertTrue(any(n.name == "Hidden (1)" for n in nodes), self.outline())

        def focused_field(device):
            nodes = self.tree()
            card, node = self.card(nodes, *device), self.focused(nodes)
            return node if card and node and node.within(card) and node.text is not None else None
        until(lambda: focused_field(SPEAKERS), timeout=TREE_TIMEOUT, interval=0.5, explain=self.outline,
              what="the speakers' card back, the focus in its name field")
        self.assertFalse(any(n.name.startswith("Hidden (") for n in self.last_tree), self.outline())
        self.app.terminate()
        self.assertEqual(self.app.wait(timeout=30), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)

#!/usr/bin/python3
"""The tray icon, its menu and its notifications as real desktops see them:
Xvfb with gtk-sni-tray, and a headless sway with waybar, each with dunst, a
session bus and a PulseAudio server of its own (see hosts.py); the menu is
read and clicked over the session bus, as the tray host does. And two whole
desktops, GNOME Shell with its AppIndicator extension and KDE Plasma (see
shells.py), where the icon and the menu are read as the shell shows them and
clicked as a user does. Every run stores autoUpdate off first, so nothing is
sent to the maker's server.

    test_desktops.py SONALYN_BINARY TEST_DATA_DIR
"""
import html
import os
import re
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import log_text, stop  # noqa: E402
from hosts import APP_ID, ITEM, NOTIFICATIONS, Monitor, SwaySession, Tray, X11Session  # noqa: E402
from polling import until  # noqa: E402
from shells import GnomeSession, PlasmaSession  # noqa: E402
from gi.repository import GLib  # noqa: E402  (hosts has loaded it)
from wayland import activation_token  # noqa: E402

SONALYN = sys.argv[1]  # then the test data folder, which these tests need not read
del sys.argv[1:3]

# What the menu should read with the class's devices and their defaults.
MENU_LINES = ["Outputs", "[x] Desk", "[ ] Line_Out_2&Co", "Inputs", "[x] Studio Mic", "---", "Show Sonalyn", "---",
              "Quit"]
DEBUG = bool(os.environ.get("SONALYN_E2E_DEBUG"))


class App:
    """One run of the program in `home`. It runs as the test's own user
    whatever the desktop's: the build it runs need not be reachable by any
    other user (CI's clone may sit under a closed folder)."""

    def __init__(self, session, home, *arguments, bus_address=None, env=None):
        self.session, self.home = session, home
        self._stderr = os.path.join(home, "stderr.txt")
        with open(self._stderr, "wb") as stderr:
            self.process = subprocess.Popen([SONALYN, *arguments],
                                            env=env or session.program_env(home, bus_address),
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=stderr)
        self.pid = self.process.pid

    def main_window(self, timeout=20):
        def shown():
            if self.process.poll() is not None:
                raise AssertionError("sonalyn ended with exit code %s: %s" % (self.process.returncode, self.stderr()))
            return self.session.main_window(self.pid)
        return until(shown, timeout=timeout, what="sonalyn's main window")

    def stderr(self):
        with open(self._stderr, encoding="utf-8", errors="replace") as f:
            return f.read()

    def log(self):
        return log_text(self.home)

    def wait(self, timeout=20):
        return self.process.wait(timeout=timeout)

    def stop(self):
        stop(self.process)


class TrayOnADesktop:
    """The tests every desktop runs. One desktop for the class, and one run
    of the program on it with its window shown, minimizeToTray on; the tests
    that need a desktop without a tray host give their own run a session bus
    without one."""

    session_class = None

    @classmethod
    def setUpClass(cls):
        cls.session = session = cls.session_class()
        cls.addClassCleanup(session.close)
        session.load_sink("desk", "Desk")
        session.load_sink("line_out", "Line_Out_2&Co")
        session.load_source("studio_mic", "Studio Mic")
        session.pactl("set-default-sink", "desk")
        session.pactl("set-default-source", "studio_mic")
        if session.descriptions()["line_out"] != "Line_Out_2&Co":
            raise AssertionError("pactl took the description otherwise: %r" % session.descriptions())
        cls.notifications = Monitor(session.address, ["type='method_call',interface='%s'" % NOTIFICATIONS])
        cls.addClassCleanup(cls.notifications.close)
        cls.app = App(session, session.home("main", minimizeToTray=True))
        cls.addClassCleanup(cls.app.stop)
        cls.first_window = cls.app.main_window()
        cls.tray = Tray(session.bus, cls.app.pid)

    def tearDown(self):
        if DEBUG:
            sys.stderr.write("\n".join([self.session.log(n) for n in ("dunst", self.session.host_name)] +
                                       ["---- program ----", self.app.stderr(), self.app.log()[-3000:]]))

    # ---- helpers ----

    def menu_reads(self, *lines, timeout=10):
        """Waits until the menu holds every one of `lines`."""
        return until(lambda: all(line in self.tray.lines() for line in lines), timeout=timeout,
                     what="the menu to read %r" % (lines,), explain=lambda: "the menu reads %r" % self.tray.lines())

    def defaults_are(self, sink):
        self.session.pactl("set-default-sink", sink)
        until(lambda: self.session.pactl("get-default-sink") == sink, what="the default sink " + sink)

    def load_sink(self, name, description):
        """A sink for one test, gone again after it."""
        module = self.session.load_sink(name, description)
        self.addCleanup(lambda: self.session.run(["pactl", "unload-module", str(module)], env=self.session.pulse_env,
                                                 check=False))
        return module

    def stays(self, read, expected, seconds, what):
        """Fails as soon as read() is not `expected` within `seconds`."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            value = read()
            if value != expected:
                self.fail("%s: %r, not %r" % (what, value, expected))
            time.sleep(0.1)

    def into_tray(self):
        """Closes the shared run's window, which minimizeToTray keeps in the
        tray; after the test the window is brought back if it can be."""
        self.session.request_close(self.app.main_window())
        until(lambda: not self.session.main_window(self.app.pid), timeout=10, what="the window to hide in the tray")
        self.addCleanup(self._back)

    def _back(self):
        if not self.session.main_window(self.app.pid) and self.tray.item():
            self.tray.call("Activate", "ii", 0, 0)
            until(lambda: self.session.main_window(self.app.pid), what="the window back from the tray")

    def activate(self):
        """A left click on the icon, as both hosts send it (at the pointer;
        waybar gives coordinates on its bar): the window shows, in front."""
        self.tray.call("Activate", "ii", 1266, 12)
        until(lambda: self.session.brought_forward(self.app.pid), timeout=10, what="the window, in front",
              explain=lambda: "the program's windows: %r" % (self.session.windows(self.app.pid),))

    # ---- the item and its menu ----

    def test_the_item_registers_with_its_title_and_the_default_output_as_tooltip(self):
        self.tray.wait(timeout=10)
        self.assertEqual(self.tray.properties().get("Title"), "Sonalyn")
        self.defaults_are("desk")

        def tooltip():
            value = self.session.bus.get_variant(*self.tray.item(), ITEM, "ToolTip")
            # Hosts read (icon name, icon pixmaps, title, body), typed so.
            return (value.get_type_string(), *value.unpack()[2:])
        until(lambda: tooltip() == ("(sa(iiay)ss)", "Sonalyn", "Desk"), timeout=10,
              what="the tooltip to name the program and the default output",
              explain=lambda: "the tooltip is %r" % (tooltip(),))

    def test_the_menu_reads_as_typed_with_headings_and_the_defaults_ticked(self):
        self.tray.wait(timeout=10)
        self.defaults_are("desk")
        for way in ("layout", "libdbusmenu"):
            with self.subTest(way=way):
                until(lambda: self.tray.lines(way) == MENU_LINES, timeout=10, what="the menu as the host shows it",
                      explain=lambda: "expected %r\nthe menu reads %r" % (MENU_LINES, self.tray.lines(way)))

    def test_choosing_an_entry_makes_it_the_default_and_the_tick_follows(self):
        self.defaults_are("desk")
        self.addCleanup(self.session.pactl, "set-default-sink", "desk")
        self.menu_reads("[x] Desk", "[ ] Line_Out_2&Co")
        # The default chosen again changes nothing: it stays ticked.
        self.tray.click(self.tray.entry_id("Desk"))
        self.stays(lambda: [line for line in self.tray.lines() if "Desk" in line], ["[x] Desk"], 1,
                   "the default's entry after choosing it again")
        self.tray.click(self.tray.entry_id("Line_Out_2&Co"))
        until(lambda: self.session.pactl("get-default-sink") == "line_out", timeout=10,
              what="line_out to become the default sink")
        self.menu_reads("[ ] Desk", "[x] Line_Out_2&Co")

    def test_entries_keep_their_ids_when_a_device_comes_and_goes(self):
        self.menu_reads("[ ] Line_Out_2&Co")

        def ids():
            return {re.sub(r"^\[[x ]\] ", "", line): entry_id for entry_id, line in self.tray.entries()}
        before = ids()
        module = self.load_sink("spare", "Spare Speaker")
        self.menu_reads("[ ] Spare Speaker")
        after = ids()
        self.assertEqual({label: after.get(label) for label in before}, before,
                         "the entries that were there changed their ids when a device came")
        self.assertNotIn(after["Spare Speaker"], before.values())
        self.session.pactl("unload-module", str(module))
        until(lambda: "[ ] Spare Speaker" not in self.tray.lines(), timeout=10, what="the spare speaker to go")
        self.assertEqual(ids(), before, "the entries changed their ids when a device went")

    def test_from_the_tray_the_context_menu_request_opens_no_window_of_its_own(self):
        self.into_tray()  # where a tray's menu is most used
        self.tray.call("ContextMenu", "ii", 600, 10)
        if isinstance(self.session, X11Session):
            # A pop-up menu may open there, at the icon: it goes with Escape.
            self.addCleanup(self.session.screen.xdotool, "key", "Escape", check=False)
            self.stays(lambda: self.session.windows(self.app.pid), [], 2, "the windows after ContextMenu")
            self.activate()
            return
        # On Wayland a menu of ours would be a window of its own, away from
        # the icon: the main window comes instead, and Activate finds it there.
        until(lambda: self.session.brought_forward(self.app.pid), timeout=10, what="the window, in front")
        self.activate()
        self.stays(lambda: len(self.session.windows(self.app.pid)), 1, 1, "the number of windows after Activate")

    # ---- with no tray host, or a late one ----

    def test_a_host_that_starts_late_gets_the_item(self):
        address, bus = self.session.spare_bus()
        app = App(self.session, self.session.home("late"), bus_address=address)
        self.addCleanup(app.stop)
        app.main_window()
        until(lambda: "Loaded" in app.log(), what="the devices listed")
        host = self.session.start_host(address)
        self.addCleanup(self.session.stop, host)
        Tray(bus, app.pid).wait(timeout=10)

    def test_a_window_hidden_in_a_tray_that_goes_away_comes_back(self):
        address, bus = self.session.spare_bus()
        host = self.session.start_host(address)
        self.addCleanup(self.session.stop, host)
        app = App(self.session, self.session.home("orphan", minimizeToTray=True), bus_address=address)
        self.addCleanup(app.stop)
        window = app.main_window()
        Tray(bus, app.pid).wait(timeout=10)
        self.session.request_close(window)
        until(lambda: not self.session.main_window(app.pid), timeout=10, what="the window to hide in the tray")
        self.session.stop(host)  # the panel quits, and no other comes
        app.main_window(timeout=15)

    def test_without_a_host_the_window_stays_within_reach(self):
        address, _ = self.session.spare_bus()
        app = App(self.session, self.session.home("trayless", minimizeToTray=True), "--at-login",
                  bus_address=address)
        self.addCleanup(app.stop)
        window = app.main_window()  # at login, but with no tray to come back from
        self.session.request_close(window)
        self.stays(lambda: (app.process.poll(), bool(self.session.main_window(app.pid))), (None, True), 2,
                   "after the close (exit code, main window shown)")

    # ---- notifications ----

    def test_a_failed_choice_is_notified_and_the_notifications_action_brings_the_window_back(self):
        self.session.run(["dunstctl", "close-all"])
        self.addCleanup(self.session.run, ["dunstctl", "close-all"], check=False)
        self.into_tray()
        module = self.load_sink("dock", "Dock_1&Hub")
        self.menu_reads("[ ] Dock_1&Hub")
        entry, menu = self.tray.entry_id("Dock_1&Hub"), self.tray.menu()
        # The device goes as the user clicks it: held still meanwhile, the
        # program gets both at once.
        os.kill(self.app.pid, signal.SIGSTOP)
        try:
            self.session.pactl("unload-module", str(module))
            self.tray.click(entry, menu)
        finally:
            os.kill(self.app.pid, signal.SIGCONT)

        def notified():
            return next((c[4] for c in self.notifications.seen(NOTIFICATIONS, "Notify") if "Could not" in c[4][4]),
                        None)
        _, _, _, summary, body, actions, _, _ = until(
            notified, timeout=15, what="a notification that the choice failed",
            explain=lambda: "notifications sent: %r\n%s" % (self.notifications.seen(), self.app.log()[-2000:]))
        self.assertEqual(summary, "Sonalyn")
        # dunst, like most servers, reads the body as markup.
        self.assertIn("Could not make Dock_1&Hub the default: ", html.unescape(re.sub(r"<[^>]*>", "", body)))
        self.assertIn("default", actions[0::2], "the notification has no default action: %r" % (actions,))
        until(lambda: self.session.run(["dunstctl", "count", "displayed"]).stdout.strip() == "1",
              what="dunst to show the notification", explain=lambda: self.session.log("dunst"))
        self.session.run(["dunstctl", "action", "0"])  # as a click on it does
        until(lambda: self.session.brought_forward(self.app.pid), timeout=10,
              what="the window brought forward by the notification's default action",
              explain=lambda: "windows: %r" % (self.session.windows(self.app.pid),))


class X11WithGtkSniTray(TrayOnADesktop, unittest.TestCase):
    session_class = X11Session


class SwayWithWaybar(TrayOnADesktop, unittest.TestCase):
    session_class = SwaySession

    def test_the_window_carries_the_app_id(self):
        self.assertEqual(self.first_window["app_id"], APP_ID)

    def focused_pid(self):
        view = self.session.focused()
        return view and view["pid"]

    def test_the_desktop_brings_the_running_window_to_the_front_by_its_name(self):
        # As launchers reach a running application: org.freedesktop.Application
        # under the desktop entry's name, the launcher's token in the platform data.
        self.app.main_window()
        until(lambda: self.session.bus.pid(APP_ID) == self.app.pid, what="the program on the bus by its name")
        other = App(self.session, self.session.home("ahead"))
        self.addCleanup(other.stop)
        other.main_window()
        until(lambda: self.focused_pid() == other.pid, what="the other window in front")
        token = activation_token(self.session.wayland, APP_ID)
        self.session.bus.call(APP_ID, "/com/nimbrel/sonalyn", "org.freedesktop.Application", "Activate", "a{sv}",
                              {"activation-token": GLib.Variant("s", token)})
        until(lambda: self.focused_pid() == self.app.pid, timeout=10, what="the window in front",
              explain=lambda: "focused: %r" % (self.session.focused(),))

    def test_a_second_start_brings_the_running_window_to_the_front(self):
        home = self.session.home("front")
        first = App(self.session, home)
        self.addCleanup(first.stop)
        first.main_window()
        other = App(self.session, self.session.home("other"))  # a copy of its own, in front
        self.addCleanup(other.stop)
        other.main_window()
        until(lambda: self.focused_pid() == other.pid, what="the other window in front")

        with self.subTest("with the activation token a launcher hands it"):
            # sway 1.7's exec hands none: the test asks for one as a launcher does.
            token = activation_token(self.session.wayland, APP_ID)
            second = App(self.session, home, env=dict(self.session.program_env(home), XDG_ACTIVATION_TOKEN=token))
            self.assertEqual(second.wait(), 0, second.stderr())
            self.assertIn("already running: its window was brought to the front", second.stderr())
            until(lambda: self.focused_pid() == first.pid, timeout=10, what="the first window in front",
                  explain=lambda: "focused: %r" % (self.session.focused(),))
            self.assertEqual(self.session.focused()["app_id"], APP_ID)

        with self.subTest("without a token it claims no more than it knows"):
            self.session.swaymsg("[pid=%d]" % other.pid, "focus")
            until(lambda: self.focused_pid() == other.pid, what="the other window in front again")
            third = App(self.session, home)
            self.assertEqual(third.wait(), 0, third.stderr())
            self.assertIn("already running: its window was shown, but the desktop kept another window in front",
                          third.stderr())
            self.stays(self.focused_pid, other.pid, 1, "the window in front after a start without a token")

class TrayInAShell:
    """The tests a whole desktop runs, whose shell hosts the tray itself: the
    icon by name from our theme, the defaults as radio buttons, a click that
    changes the default, a second start. One desktop for the class, one run of
    the program on it, minimizeToTray on. The session reads what its shell
    shows (shown_icon, shown_menu) and clicks as a user does (choose)."""

    session_class = None
    # The menu as the shell shows it with the class's devices (see shown_menu).
    MENU = None

    @classmethod
    def setUpClass(cls):
        started = time.monotonic()
        cls.session = session = cls.session_class()
        cls.addClassCleanup(session.close)
        if DEBUG:
            sys.stderr.write("%s up in %.1f s\n" % (session.name, time.monotonic() - started))
        session.load_sink("desk", "Desk")
        session.load_sink("line_out", "Line Out")
        session.load_source("studio_mic", "Studio Mic")
        session.pactl("set-default-sink", "desk")
        session.pactl("set-default-source", "studio_mic")
        cls.home = session.home("main", minimizeToTray=True)
        cls.app = App(session, cls.home)
        cls.addClassCleanup(cls.app.stop)
        cls.app.main_window(timeout=30)
        cls.tray = Tray(session.bus, cls.app.pid)
        cls.item = cls.tray.wait(timeout=20)
        # The devices in the menu before any test reads the shell's copy.
        until(lambda: "[ ] Line Out" in cls.tray.lines(), what="the devices in the menu",
              explain=lambda: "the menu reads %r" % (cls.tray.lines(),))

    def tearDown(self):
        if DEBUG:
            sys.stderr.write("\n".join([self.session.log(self.session.host_name), "---- program ----",
                                        self.app.stderr(), self.app.log()[-3000:]]))

    def test_the_icon_is_drawn_by_name_from_our_theme(self):
        properties = self.tray.properties()
        name, theme = properties.get("IconName"), properties.get("IconThemePath")
        self.assertEqual(name, "com.nimbrel.sonalyn-symbolic")
        icon = os.path.join(theme, "hicolor", "scalable", "apps", name + ".svg")
        self.assertTrue(os.path.isfile(icon), icon)
        until(lambda: self.session.shown_icon(self.item) == icon, timeout=10,
              what="the shell to draw the icon from our theme",
              explain=lambda: "it draws %r" % (self.session.shown_icon(self.item),))
        self.session.check_icon_style(self, self.item)

    def test_the_menu_shows_the_defaults_as_radio_buttons(self):
        until(lambda: self.session.shown_menu(self.item) == self.MENU, timeout=10,
              what="the menu as the shell shows it", explain=lambda: "expected %r\nthe menu shows %r" % (self.MENU, self.session.shown_menu(self.item)))

    def test_a_click_on_a_device_in_the_menu_makes_it_the_default(self):
        self.addCleanup(self.session.pactl, "set-default-sink", "desk")
        until(lambda: self.session.pactl("get-default-sink") == "desk", what="desk the default sink")
        self.session.choose(self.item, "Line Out")
        until(lambda: self.session.pactl("get-default-sink") == "line_out", timeout=10,
              what="line_out to become the default sink")
        until(lambda: self.session.radio_on(self.item, "Line Out") and not self.session.radio_on(self.item, "Desk"),
              timeout=10, what="the radio button to follow",
              explain=lambda: "the menu shows %r" % (self.session.shown_menu(self.item),))

    def test_a_second_start_brings_the_window_back_from_the_tray(self):
        self.session.request_close(self.app.main_window())
        until(lambda: not self.session.main_window(self.app.pid), timeout=10, what="the window to hide in the tray")
        second = App(self.session, self.home)
        self.assertEqual(second.wait(), 0, second.stderr())
        self.assertIn("Sonalyn is already running: its window was", second.stderr())
        self.app.main_window(timeout=10)
        self.assertIsNone(self.app.process.poll())


class GnomeShellWithAppIndicator(TrayInAShell, unittest.TestCase):
    session_class = GnomeSession
    # A dot marks the radio button that is on; one that is off looks like
    # any other entry there. Headings are greyed out.
    MENU = ["(Outputs)", "(o) Desk", "Line Out", "(Inputs)", "(o) Studio Mic", "---", "Show Sonalyn", "---", "Quit"]


class KdePlasma(TrayInAShell, unittest.TestCase):
    session_class = PlasmaSession
    MENU = ["(Outputs)", "(o) Desk", "( ) Line Out", "(Inputs)", "(o) Studio Mic", "---", "Show Sonalyn", "---",
            "Quit"]


if __name__ == "__main__":
    unittest.main(verbosity=2)

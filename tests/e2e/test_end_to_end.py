#!/usr/bin/python3
"""The real program, end to end: under Xvfb with a tray host (trayer), a
stand-in system_profiler first on PATH and a temporary HOME, driven with
xdotool. Every run stores autoUpdate off first, so nothing is sent to the
maker's server.

    test_end_to_end.py SONALYN_BINARY TEST_DATA_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, log_text, prepare_home, program_env, write_settings  # noqa: E402
from polling import until  # noqa: E402
from x11 import icon_sizes, request_close  # noqa: E402

SONALYN, DATA = sys.argv[1], sys.argv[2]
del sys.argv[1:3]


class Sonalyn:
    """One run of the program in `home`."""

    def __init__(self, desktop, home, *arguments):
        self.desktop, self.home = desktop, home
        self.process = subprocess.Popen([SONALYN, *arguments], env=program_env(desktop.env, home), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        text=True)

    def windows(self, visible=True):
        args = ["search"] + (["--onlyvisible"] if visible else []) + ["--pid", str(self.process.pid)]
        return [int(w) for w in self.desktop.xdotool(*args, check=False)]

    def main_window(self, timeout=20.0):
        def find():
            for window in self.windows():
                if self.desktop.xdotool("getwindowname", str(window), check=False) == ["Sonalyn"] and \
                        self.geometry(window)[2] >= 600:
                    return window
            return None
        return until(find, timeout=timeout, what="the main window")

    def geometry(self, window):
        out = self.desktop.xdotool("getwindowgeometry", "--shell", str(window))
        values = dict(item.split("=") for item in out)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def tray_icon(self):
        def find():
            for window in self.windows():
                if self.geometry(window)[2] <= 64:
                    return window
            return None
        return until(find, what="the tray icon")

    def wait(self, timeout=20):
        return self.process.wait(timeout=timeout)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process.stderr.close()


class EndToEnd(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="sonalyn-e2e-")
        self.store = prepare_home(self.home, DATA)
        self.desktop = Desktop()
        self.runs = []

    def tearDown(self):
        for run in self.runs:
            run.stop()
        if os.environ.get("SONALYN_E2E_DEBUG"):
            sys.stderr.write("---- log ----\n" + self.log() + "\n")
        self.desktop.close()
        shutil.rmtree(self.home, ignore_errors=True)

    def settings(self, **switches):
        write_settings(self.store, **switches)

    def start(self, *arguments, desktop=None):
        run = Sonalyn(desktop or self.desktop, self.home, *arguments)
        self.runs.append(run)
        return run

    def log(self):
        return log_text(self.home)

    def clipboard(self):
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.desktop.env,
                                capture_output=True, text=True, timeout=10)
        return result.stdout

    def names(self):
        path = os.path.join(self.store, "devicenames.dolm")
        with open(path, "rb") as f:
            return f.read()

    def to_first_card(self, app, window, *keys):
        """Puts the keyboard on the first card's name field, then presses `keys`."""
        x, y, _, _ = app.geometry(window)
        # The Devices destination takes the focus; six tabs on (past the first
        # card's Hide) is the first card's field.
        self.desktop.xdotool("mousemove", "--sync", str(x + 47), str(y + 100), "click", "1")
        self.desktop.xdotool("windowfocus", "--sync", str(window))
        self.desktop.xdotool("key", "--delay", "50", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", *keys)

    def rename_first_card(self, app, window, name):
        self.to_first_card(app, window)
        self.desktop.xdotool("type", "--delay", "20", name)
        self.desktop.xdotool("key", "Return")

    def test_a_name_typed_into_a_card_survives_a_restart(self):
        self.settings()
        app = self.start()
        window = app.main_window()
        until(lambda: "Loaded 2 devices" in self.log(), what="the devices")
        self.assertEqual(app.geometry(window)[2:], (1000, 700))
        self.rename_first_card(app, window, "Desk Speakers")
        until(lambda: b"Desk Speakers" in self.names(), what="the name in devicenames.dolm")
        until(lambda: 'Renamed macos-out-4160761821830986960 to "Desk Speakers"' in self.log(), what="the log line")

        request_close(self.desktop.display, window)  # minimize to tray is off: this ends the program
        self.assertEqual(app.wait(), 0)

        again = self.start()
        window = again.main_window()
        until(lambda: self.log().count("Loaded 2 devices") == 2, what="the devices after the restart")
        self.assertIn(b"Desk Speakers", self.names())
        # The card shows the stored name in its field: copy it out.
        self.to_first_card(again, window, "ctrl+a", "ctrl+c")
        until(lambda: self.clipboard() == "Desk Speakers", what="the stored name in the card")
        again.process.terminate()  # SIGTERM ends it the ordinary way
        self.assertEqual(again.wait(), 0)

    def test_the_window_carries_the_program_icon(self):
        self.settings()
        app = self.start()
        window = app.main_window()
        until(lambda: (64, 64) in icon_sizes(self.desktop.display, window), what="the program's icon on the window")
        app.process.terminate()
        self.assertEqual(app.wait(), 0)

    def test_a_name_typed_just_before_sigterm_is_on_disk(self):
        self.settings()
        app = self.start()
        window = app.main_window()
        until(lambda: "Loaded 2 devices" in self.log(), what="the devices")
        self.rename_first_card(app, window, "Last Word")
        app.process.terminate()  # at once: the name's write may still be queued
        self.assertEqual(app.wait(), 0)
        self.assertIn(b"Last Word", self.names())
        self.assertIn('Renamed macos-out-4160761821830986960 to "Last Word"', self.log())

    def test_started_at_login_it_waits_in_the_tray(self):
        self.settings()
        app = self.start("--at-login")
        icon = app.tray_icon()
        until(lambda: "Started at login: waiting in the tray" in self.log(), what="the log line")
        until(lambda: "Loaded 2 devices" in self.log(), what="the devices")
        self.assertRaises(AssertionError, app.main_window, 2.0)  # no window shown
        self.assertIsNone(app.process.poll())
        ix, iy, iw, ih = app.geometry(icon)
        self.desktop.xdotool("mousemove", "--sync", str(ix + iw // 2), str(iy + ih // 2), "click", "1")
        window = app.main_window()
        self.assertEqual(app.geometry(window)[2:], (1000, 700))

    def test_started_at_login_without_a_tray_it_shows_its_window(self):
        self.settings()
        bare = Desktop(tray=False)
        try:
            app = self.start("--at-login", desktop=bare)
            app.main_window()  # never stranded: shown, as there is no tray to come back from
            self.assertNotIn("waiting in the tray", self.log())
            # A tray that starts later (autostart entries come in no fixed order) gets the icon.
            bare.start_tray()
            app.tray_icon()
            app.stop()
        finally:
            bare.close()

    def test_the_tray_keeps_it_running_and_brings_it_back(self):
        self.settings(minimizeToTray=True)
        app = self.start()
        window = app.main_window()
        icon = app.tray_icon()

        request_close(self.desktop.display, window)
        until(lambda: window not in app.windows(), what="the window to hide")
        self.assertIsNone(app.process.poll())
        until(lambda: "[INFO] [AppShell] Minimized to tray" in self.log(), what="the log line")

        ix, iy, iw, ih = app.geometry(icon)
        self.desktop.xdotool("mousemove", "--sync", str(ix + iw // 2), str(iy + ih // 2), "click", "1")
        until(lambda: window in app.windows(), what="the window to come back")

        # A second copy is refused by the store, and shows the first one's window.
        request_close(self.desktop.display, window)
        until(lambda: window not in app.windows(), what="the window to hide again")
        second = self.start()
        self.assertEqual(second.wait(), 0)
        self.assertIn("already running", second.process.stderr.read())
        until(lambda: window in app.windows(), what="the window, shown for the second copy")

        # The tray menu's Quit ends it, hidden window or not.
        request_close(self.desktop.display, window)
        until(lambda: window not in app.windows(), what="the window to hide once more")
        self.desktop.xdotool("mousemove", "--sync", str(ix + iw // 2), str(iy + ih // 2), "click", "3")
        time.sleep(0.5)
        self.desktop.xdotool("key", "--delay", "100", "Up", "Return")
        self.assertEqual(app.wait(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)

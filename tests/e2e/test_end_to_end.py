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
from polling import bool_frame, until  # noqa: E402
from x11 import request_close  # noqa: E402

SONALYN, DATA = sys.argv[1], sys.argv[2]
del sys.argv[1:3]


class Desktop:
    """An X server of our own with a tray host on it."""

    def __init__(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24",
                                      "-nolisten", "tcp"], pass_fds=[write], stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            self.display = ":" + pipe.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        self.trayer = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                                        "--width", "120", "--height", "24", "--SetDockType", "false"],
                                       env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=30)
        if check and result.returncode != 0:
            raise AssertionError("xdotool %s failed: %s" % (" ".join(args), result.stderr))
        return result.stdout.split()

    def close(self):
        for process in (self.trayer, self.xvfb):
            process.terminate()
            process.wait(timeout=10)


class Sonalyn:
    """One run of the program in `home`."""

    def __init__(self, desktop, home):
        self.desktop, self.home = desktop, home
        env = dict(desktop.env, HOME=home, PATH=os.path.join(home, "bin") + ":" + os.environ["PATH"],
                   XDG_RUNTIME_DIR=os.path.join(home, "runtime"), QT_QPA_PLATFORM="xcb", LANG="C.UTF-8")
        for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "QT_QPA_PLATFORMTHEME"):
            env.pop(name, None)
        self.process = subprocess.Popen([SONALYN], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        text=True)

    def windows(self, visible=True):
        args = ["search"] + (["--onlyvisible"] if visible else []) + ["--pid", str(self.process.pid)]
        return [int(w) for w in self.desktop.xdotool(*args, check=False)]

    def main_window(self):
        def find():
            for window in self.windows():
                if self.desktop.xdotool("getwindowname", str(window), check=False) == ["Sonalyn"] and \
                        self.geometry(window)[2] >= 600:
                    return window
            return None
        return until(find, what="the main window")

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
        os.makedirs(os.path.join(self.home, "bin"))
        os.makedirs(os.path.join(self.home, "runtime"), mode=0o700)
        profiler = os.path.join(self.home, "bin", "system_profiler")
        with open(profiler, "w") as f:
            f.write("#!/bin/sh\ncat '%s'\n" % os.path.join(DATA, "system_profiler", "normal.json"))
        os.chmod(profiler, 0o755)
        self.store = os.path.join(self.home, "Documents", "Sonalyn")
        os.makedirs(self.store)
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
        with open(os.path.join(self.store, "settings.dolm"), "wb") as f:
            f.write(bool_frame("autoUpdate", False))  # never contact the update server
            for key, value in switches.items():
                f.write(bool_frame(key, value))

    def start(self):
        run = Sonalyn(self.desktop, self.home)
        self.runs.append(run)
        return run

    def log(self):
        logs = os.path.join(self.home, ".local", "share", "com.nimbrel.sonalyn", "logs")
        text = ""
        for name in sorted(os.listdir(logs)) if os.path.isdir(logs) else []:
            with open(os.path.join(logs, name), encoding="utf-8") as f:
                text += f.read()
        return text

    def clipboard(self):
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.desktop.env,
                                capture_output=True, text=True, timeout=10)
        return result.stdout

    def names(self):
        path = os.path.join(self.store, "devicenames.dolm")
        with open(path, "rb") as f:
            return f.read()

    def test_a_name_typed_into_a_card_survives_a_restart(self):
        self.settings()
        app = self.start()
        window = app.main_window()
        until(lambda: "Loaded 2 devices" in self.log(), what="the devices")
        x, y, width, height = app.geometry(window)
        self.assertEqual((width, height), (1000, 700))
        # The Devices destination takes the focus; five tabs on is the first card's field.
        self.desktop.xdotool("mousemove", "--sync", str(x + 47), str(y + 100), "click", "1")
        self.desktop.xdotool("windowfocus", "--sync", str(window))
        self.desktop.xdotool("key", "--delay", "50", "Tab", "Tab", "Tab", "Tab", "Tab")
        self.desktop.xdotool("type", "--delay", "20", "Desk Speakers")
        self.desktop.xdotool("key", "Return")
        until(lambda: b"Desk Speakers" in self.names(), what="the name in devicenames.dolm")
        until(lambda: 'Renamed macos-out-4160761821830986960 to "Desk Speakers"' in self.log(), what="the log line")

        request_close(self.desktop.display, window)  # minimize to tray is off: this ends the program
        self.assertEqual(app.wait(), 0)

        again = self.start()
        window = again.main_window()
        until(lambda: self.log().count("Loaded 2 devices") == 2, what="the devices after the restart")
        self.assertIn(b"Desk Speakers", self.names())
        # The card shows the stored name in its field: copy it out.
        x, y, _, _ = again.geometry(window)
        self.desktop.xdotool("mousemove", "--sync", str(x + 47), str(y + 100), "click", "1")
        self.desktop.xdotool("windowfocus", "--sync", str(window))
        self.desktop.xdotool("key", "--delay", "50", "Tab", "Tab", "Tab", "Tab", "Tab", "ctrl+a", "ctrl+c")
        until(lambda: self.clipboard() == "Desk Speakers", what="the stored name in the card")
        again.process.terminate()  # SIGTERM ends it the ordinary way
        self.assertEqual(again.wait(), 0)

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
        self.assertEqual(second.wait(), 2)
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

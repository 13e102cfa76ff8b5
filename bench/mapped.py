"""Times until Sonalyn's main window (or the bare window's) is mapped, waiting
on the X server's events rather than polling:
    mapped.py launch PROGRAM [ARGS...]   prints "PID WINDOW MILLISECONDS"
    mapped.py click                      clicks where the pointer is; prints "WINDOW MILLISECONDS"
A launched program keeps running, its output dropped. The tray icon's window
bears the same name: the main window is the one wider than an icon."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from x11 import wait_mapped  # noqa: E402

started = {}


def launch():
    started["ns"] = time.time_ns()
    started["pid"] = subprocess.Popen(sys.argv[2:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).pid


def click():
    started["ns"] = time.time_ns()
    subprocess.Popen(["xdotool", "click", "1"])  # not waited for: the map may come first


action = {"launch": launch, "click": click}[sys.argv[1]]
window = wait_mapped(os.environ["DISPLAY"], "Sonalyn", 64, action)
ms = (time.time_ns() - started["ns"]) // 1_000_000
print(*([started["pid"]] if "pid" in started else []), window, ms)

"""What the end-to-end tests share: an X server (with a tray host when asked)
of their own, a HOME prepared for one run of the program, and stopping the
processes they started by their ids."""
import os
import signal
import subprocess
import time

from polling import bool_frame

# A session bus of a test's own, in the folder given. Any user may connect:
# a test reads, as root, a bus its desktop's user runs.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def stop(process, group=False, timeout=10):
    """Ends one process we started (and, with group, the processes it started
    in the session it leads), by its id."""
    if process is None:
        return
    try:
        if group:
            os.killpg(process.pid, signal.SIGTERM)
        elif process.poll() is None:
            process.terminate()
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        if group:
            os.killpg(process.pid, signal.SIGKILL)
        else:
            process.kill()
        process.wait(timeout=timeout)
    except ProcessLookupError:
        process.wait(timeout=timeout)
    if group:
        # What the leader started may outlive it for a moment.
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def read_line(command, env, **options):
    """Starts `command`, which writes one line (an address, a display number)
    to the fd given in its arguments as {fd}; returns the process and that line."""
    read, write = os.pipe()
    process = subprocess.Popen([arg.format(fd=write) for arg in command], env=env, pass_fds=[write],
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, **options)
    os.close(write)
    with os.fdopen(read) as pipe:
        line = pipe.readline().strip()
    if not line:
        process.wait(timeout=10)
        raise AssertionError("%s wrote nothing (exit code %s)" % (command[0], process.returncode))
    return process, line


class Desktop:
    """An X server of our own, 1280 by 800, with a tray host on it unless
    `tray` is false."""

    def __init__(self, env=None, tray=True):
        env = dict(os.environ if env is None else env)
        self.xvfb, number = read_line(["Xvfb", "-displayfd", "{fd}", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                      env, stderr=subprocess.DEVNULL)
        self.display = ":" + number
        self.env = dict(env, DISPLAY=self.display)
        self.trayer = None
        if tray:
            self.start_tray()

    def start_tray(self):
        """The XEmbed tray host, trayer (also after a program that waits for one)."""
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
        stop(self.trayer)
        stop(self.xvfb)


def prepare_home(home, data, **switches):
    """A HOME for the program: a stand-in system_profiler printing
    system_profiler/normal.json in its bin folder, a private runtime folder,
    and a store whose settings hold autoUpdate off (no run reaches the maker's
    server) and then `switches`. Returns the store folder."""
    os.makedirs(os.path.join(home, "bin"), exist_ok=True)
    os.makedirs(os.path.join(home, "runtime"), mode=0o700, exist_ok=True)
    profiler = os.path.join(home, "bin", "system_profiler")
    with open(profiler, "w") as f:
        f.write("#!/bin/sh\ncat '%s'\n" % os.path.join(data, "system_profiler", "normal.json"))
    os.chmod(profiler, 0o755)
    store = os.path.join(home, "Documents", "Sonalyn")
    os.makedirs(store, exist_ok=True)
    write_settings(store, **switches)
    return store


def write_settings(store, **switches):
    """The settings box: autoUpdate off, then the given boolean switches."""
    with open(os.path.join(store, "settings.dolm"), "wb") as f:
        f.write(bool_frame("autoUpdate", False))
        for key, value in switches.items():
            f.write(bool_frame(key, value))


def program_env(base, home):
    """The environment of one run of the program in `home`."""
    env = dict(base, HOME=home, PATH=os.path.join(home, "bin") + ":" + os.environ["PATH"],
               XDG_RUNTIME_DIR=os.path.join(home, "runtime"), QT_QPA_PLATFORM="xcb", LANG="C.UTF-8")
    for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "QT_QPA_PLATFORMTHEME"):
        env.pop(name, None)
    return env


def log_text(home):
    """Every daily log file of the program under `home`, in name order."""
    logs = os.path.join(home, ".local", "share", "com.nimbrel.sonalyn", "logs")
    text = ""
    for name in sorted(os.listdir(logs)) if os.path.isdir(logs) else []:
        with open(os.path.join(logs, name), encoding="utf-8") as f:
            text += f.read()
    return text

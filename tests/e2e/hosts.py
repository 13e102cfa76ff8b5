"""Desktops for the tray tests, each in private folders with a session bus
and a PulseAudio server of its own: Xvfb with gtk-sni-tray as the tray
host, or a headless sway with waybar, run as an unprivileged user; dunst
shows notifications on both. The test reads the tray as a host does, over
the session bus. Every process is stopped by its id."""
import glob
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from desktop import BUS_CONFIG, Desktop, read_line, stop, write_settings  # noqa: E402
from polling import until  # noqa: E402
from x11 import request_close  # noqa: E402

APP_ID = "com.nimbrel.sonalyn"
WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
NOTIFICATIONS = "org.freedesktop.Notifications"
NOBODY = (65534, 65534)
# What libdbusmenu (waybar's and gtk-sni-tray's menus) asks GetLayout for.
LIBDBUSMENU_PROPERTIES = ["type", "label", "visible", "enabled", "children-display", "accessible-desc"]

DUNST_CONFIG = """[global]
    font = Monospace 9
"""


class Bus:
    """The test's own connection to a session bus, as root."""

    def __init__(self, address):
        self.address = address
        self.connection = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)

    def call(self, name, path, interface, method, signature="", *args, timeout=10):
        parameters = GLib.Variant("(%s)" % signature, args) if signature else None
        reply = self.connection.call_sync(name, path, interface, method, parameters, None,
                                          Gio.DBusCallFlags.NO_AUTO_START, int(timeout * 1000), None)
        return reply.unpack() if reply is not None else ()

    def send(self, name, path, interface, method, signature, *args):
        """A call that expects no reply, written out before this returns."""
        message = Gio.DBusMessage.new_method_call(name, path, interface, method)
        message.set_body(GLib.Variant("(%s)" % signature, args))
        message.set_flags(Gio.DBusMessageFlags.NO_REPLY_EXPECTED)
        self.connection.send_message(message, Gio.DBusSendMessageFlags.NONE)
        self.connection.flush_sync(None)

    def get(self, name, path, interface, prop):
        return self.call(name, path, "org.freedesktop.DBus.Properties", "Get", "ss", interface, prop)[0]

    def get_variant(self, name, path, interface, prop):
        """A property as it came, its type unchecked by any unpacking."""
        reply = self.connection.call_sync(name, path, "org.freedesktop.DBus.Properties", "Get",
                                          GLib.Variant("(ss)", (interface, prop)), None,
                                          Gio.DBusCallFlags.NO_AUTO_START, 10000, None)
        return reply.get_child_value(0).get_variant()

    def get_all(self, name, path, interface):
        return self.call(name, path, "org.freedesktop.DBus.Properties", "GetAll", "s", interface)[0]

    def owner(self, name):
        """The unique name owning `name`, or None."""
        try:
            return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetNameOwner", "s", name)[0]
        except GLib.Error:
            return None

    def pid(self, name):
        try:
            return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetConnectionUnixProcessID", "s", name)[0]
        except GLib.Error:
            return None

    def close(self):
        self.connection.close_sync(None)


class Monitor:
    """Every method call and signal on a bus that matches `rules`, seen as a
    bus monitor sees them (dbus-monitor's way), kept in `calls`."""

    def __init__(self, address, rules):
        self.calls = []
        self._lock = threading.Lock()
        self.connection = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        # Runs on GDBus's own thread: no main loop needed here.
        self._filter = self.connection.add_filter(self._seen)
        self.connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring",
                                  "BecomeMonitor", GLib.Variant("(asu)", (rules, 0)), None,
                                  Gio.DBusCallFlags.NONE, 10000, None)

    def _seen(self, _connection, message, incoming):
        if not incoming:
            return message  # BecomeMonitor itself
        kind = message.get_message_type()
        if kind in (Gio.DBusMessageType.METHOD_RETURN, Gio.DBusMessageType.ERROR) and \
                message.get_sender() == "org.freedesktop.DBus":
            return message  # the bus' answer to BecomeMonitor
        if kind in (Gio.DBusMessageType.METHOD_CALL, Gio.DBusMessageType.SIGNAL):
            body = message.get_body()
            with self._lock:
                self.calls.append((message.get_interface(), message.get_member(), message.get_path(),
                                   message.get_destination(), body.unpack() if body is not None else (),
                                   message.get_sender()))
        return None  # a monitor must never answer

    def seen(self, interface=None, member=None):
        with self._lock:
            return [c for c in self.calls if (interface is None or c[0] == interface) and
                    (member is None or c[1] == member)]

    def close(self):
        self.connection.remove_filter(self._filter)
        self.connection.close_sync(None)


def unmnemonic(label):
    """A dbusmenu label as the host shows it: "__" is an underscore, and
    a single "_" only marks the next character as the mnemonic."""
    return re.sub(r"_(.)", r"\1", label)


class Tray:
    """The program's tray item on one bus, read the way a tray host reads it."""

    def __init__(self, bus, pid):
        self.bus, self.pid = bus, pid

    def registered(self):
        """Every item the watcher lists, as (bus name, object path)."""
        try:
            entries = self.bus.get(WATCHER, "/StatusNotifierWatcher", WATCHER, "RegisteredStatusNotifierItems")
        except GLib.Error:
            return []
        items = []
        for entry in entries:
            name, slash, path = entry.partition("/")
            items.append((name, "/" + path if slash else "/StatusNotifierItem"))
        return items

    def item(self):
        """The program's item, (bus name, path), once the watcher lists it."""
        for name, path in self.registered():
            if self.bus.pid(name) == self.pid:
                return name, path
        return None

    def wait(self, timeout=20.0):
        return until(self.item, timeout=timeout, what="the program's item among the watcher's registered items",
                     explain=lambda: "registered: %r" % (self.registered(),))

    def properties(self):
        name, path = self.wait()
        return self.bus.get_all(name, path, ITEM)

    def call(self, method, signature="", *args):
        name, path = self.wait()
        return self.bus.call(name, path, ITEM, method, signature, *args)

    def entries(self, way="layout", wait=True):
        """The menu as (id, line) pairs, in order, as a host shows it: "---"
        for a separator, "[x] " or "[ ] " before a checkable entry, a
        submenu's entries indented. Read in one of two ways: "layout", every
        property in GetLayout's answer; or "libdbusmenu", as waybar and
        gtk-sni-tray read it (GetLayout for a few properties, then
        GetGroupProperties for the rest)."""
        name, path = self.menu(wait)
        if way == "layout":
            self._optional(name, path, "AboutToShow", "i", 0)
            _, (_, _, children) = self.bus.call(name, path, MENU, "GetLayout", "iias", 0, -1, [])
        else:
            self._optional(name, path, "AboutToShowGroup", "ai", [0])
            _, (_, _, children) = self.bus.call(name, path, MENU, "GetLayout", "iias", 0, -1, LIBDBUSMENU_PROPERTIES)
            ids = []

            def collect(children):
                for child_id, _, grandchildren in children:
                    ids.append(child_id)
                    collect(grandchildren)
            collect(children)
            groups = dict(self.bus.call(name, path, MENU, "GetGroupProperties", "aias", ids, [])[0])
            children = self._merged(children, groups)
        lines = []

        def walk(children, depth):
            for child_id, props, grandchildren in children:
                if not props.get("visible", True):
                    continue
                if props.get("type") == "separator":
                    line = "---"
                else:
                    line = unmnemonic(props.get("label", ""))
                    if props.get("toggle-type"):
                        line = ("[x] " if props.get("toggle-state") == 1 else "[ ] ") + line
                lines.append((child_id, "  " * depth + line))
                walk(grandchildren, depth + 1)

        walk(children, 0)
        return lines

    def _merged(self, children, groups):
        return [(child_id, dict(props, **groups.get(child_id, {})), self._merged(grandchildren, groups))
                for child_id, props, grandchildren in children]

    def _optional(self, name, path, method, signature, *args):
        """What hosts ask before they open the menu; the answer may be an error."""
        try:
            self.bus.call(name, path, MENU, method, signature, *args)
        except GLib.Error:
            pass

    def lines(self, way="layout"):
        """The menu's lines now, or why there are none (for polling)."""
        try:
            return [line for _, line in self.entries(way, wait=False)]
        except (GLib.Error, AssertionError) as error:
            return ["(no menu: %s)" % error]

    def entry_id(self, label):
        for entry_id, line in self.entries():
            if re.sub(r"^\[[x ]\] ", "", line.strip()) == label:
                return entry_id
        raise AssertionError("no menu entry %r in %r" % (label, self.lines()))

    def menu(self, wait=True):
        """Where the menu is: (bus name, object path)."""
        item = self.wait() if wait else self.item()
        if item is None:
            raise AssertionError("the program's item is not registered")
        return item[0], self.bus.get(*item, ITEM, "Menu")

    def click(self, entry_id, menu=None):
        """The host's click on an entry. Given the `menu` address, it is
        sent without waiting for an answer or asking anything first."""
        arguments = (entry_id, "clicked", GLib.Variant("i", 0), 0)
        if menu is None:
            self.bus.call(*self.menu(), MENU, "Event", "isvu", *arguments)
        else:
            self.bus.send(*menu, MENU, "Event", "isvu", *arguments)


class Session:
    """One desktop in private folders: its display, a session bus, a sound
    server, dunst and the tray host, all run as `user` (uid, gid), or as
    root when that is None. Subclasses start the display and say which host
    to start and how windows are seen."""

    name = "desktop"
    user = None
    host_name = None
    host_env = {}
    # Whether the test starts dunst; a desktop shell has its own service.
    notification_daemon = True

    def __init__(self):
        # Where the desktop's user can reach, whatever TMPDIR says.
        self.root = tempfile.mkdtemp(prefix="sonalyn-%s-" % self.name, dir="/tmp" if self.user else None)
        os.chmod(self.root, 0o755)
        self._processes = []
        self._closers = []
        self._buses = 0
        try:
            self.runtime = self.folder("runtime", mode=0o700)
            self.logs = self.folder("logs")
            self.env = {"PATH": os.environ["PATH"], "LANG": "C.UTF-8", "HOME": self.folder("home"),
                        "XDG_RUNTIME_DIR": self.runtime, "NO_AT_BRIDGE": "1"}
            # The bus first: a desktop shell takes its names there as it starts.
            self.address = self.start_bus()
            self.start_display()
            self.env["DBUS_SESSION_BUS_ADDRESS"] = self.address
            self.bus = Bus(self.address)
            self._closers.append(self.bus.close)
            self.start_sound_server()
            if self.notification_daemon:
                self.spawn(["dunst", "-config", self.file("dunstrc", DUNST_CONFIG)], "dunst")
                until(lambda: self.bus.owner(NOTIFICATIONS), what="dunst on the session bus",
                      explain=lambda: self.log("dunst"))
            self.host = self.start_host(self.address)
        except BaseException:
            self.close()
            raise

    # ---- processes and folders ----

    def as_user(self, command):
        if self.user is None:
            return list(command)
        uid, gid = self.user
        return ["setpriv", "--reuid=%d" % uid, "--regid=%d" % gid, "--clear-groups", *command]

    def folder(self, *parts, mode=0o755):
        path = os.path.join(self.root, *parts)
        os.makedirs(path, exist_ok=True)
        os.chmod(path, mode)
        if self.user is not None:
            os.chown(path, *self.user)
        return path

    def file(self, name, text):
        path = os.path.join(self.root, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o644)
        return path

    def spawn(self, command, log, env=None, **options):
        """Starts `command` as the desktop's user, its output in logs/LOG."""
        with open(os.path.join(self.logs, log), "ab") as output:
            process = subprocess.Popen(self.as_user(command), env=env or self.env, stdin=subprocess.DEVNULL,
                                       stdout=output, stderr=output, **options)
        self._processes.append(process)
        return process

    def run(self, command, env=None, check=True, timeout=30):
        result = subprocess.run(self.as_user(command), env=env or self.env, capture_output=True, text=True,
                                timeout=timeout)
        if check and result.returncode != 0:
            raise AssertionError("%s failed (%s): %s" % (" ".join(command), result.returncode,
                                                         result.stderr.strip()))
        return result

    def log(self, name):
        try:
            with open(os.path.join(self.logs, name), encoding="utf-8", errors="replace") as f:
                return "---- %s ----\n%s" % (name, f.read()[-4000:])
        except FileNotFoundError:
            return "(no %s log)" % name

    def stop(self, process):
        stop(process)
        if process in self._processes:
            self._processes.remove(process)

    def close(self):
        for closer in reversed(self._closers):
            try:
                closer()
            except Exception:  # the rest must still go
                pass
        self._closers.clear()
        for process in reversed(self._processes):
            stop(process)
        self._processes.clear()
        shutil.rmtree(self.root, ignore_errors=True)

    # ---- the session bus ----

    def start_bus(self):
        """A session bus of its own: its address. No service folders, so
        nothing starts behind the test's back."""
        self._buses += 1
        runtime = self.folder("bus-%d" % self._buses, mode=0o700)
        config = self.file("bus-%d.conf" % self._buses, BUS_CONFIG % runtime)
        process, address = read_line(self.as_user(["dbus-daemon", "--config-file=" + config, "--nofork",
                                                   "--print-address={fd}"]), self.env, stderr=subprocess.DEVNULL)
        self._processes.append(process)
        return address

    def spare_bus(self):
        """Another session bus, with nothing on it: a desktop without a tray."""
        address = self.start_bus()
        bus = Bus(address)
        self._closers.append(bus.close)
        return address, bus

    # ---- the sound server ----

    def start_sound_server(self):
        self.pulse_env = dict(self.env, HOME=self.folder("pulse-home"))
        self.pulse_socket = os.path.join(self.runtime, "pulse", "native")
        self.spawn(["pulseaudio", "--system=false", "-n", "--exit-idle-time=-1", "--daemonize=no",
                    "--log-target=stderr", "--load=module-native-protocol-unix auth-anonymous=1"],
                   "pulseaudio", env=self.pulse_env)
        until(lambda: os.path.exists(self.pulse_socket) and
              self.run(["pactl", "info"], env=self.pulse_env, check=False).returncode == 0,
              what="PulseAudio to take clients", explain=lambda: self.log("pulseaudio"))

    def pactl(self, *args):
        return self.run(["pactl", *args], env=self.pulse_env).stdout.strip()

    def load_sink(self, name, description):
        return int(self.pactl("load-module", "module-null-sink", "sink_name=" + name,
                              "sink_properties='device.description=\"%s\"'" % description))

    def load_source(self, name, description):
        return int(self.pactl("load-module", "module-null-source", "source_name=" + name,
                              "description='%s'" % description))

    def descriptions(self, kind="sinks"):
        """Node name to description of every sink (or source) the server has."""
        found = {}
        for device in json.loads(self.pactl("--format=json", "list", kind)):
            found[device["name"]] = device.get("description")
        return found

    # ---- the program ----

    def home(self, name, **switches):
        """A HOME for one copy of the program, its store's settings holding
        autoUpdate off and `switches`; no system_profiler anywhere on PATH,
        so it lists the sound server's devices. The program runs as the
        test's user (see test_desktops.App), so HOME is that user's."""
        home = os.path.join(self.root, "homes", name)
        os.makedirs(os.path.join(home, "runtime"), mode=0o700)
        store = os.path.join(home, "Documents", "Sonalyn")
        os.makedirs(store)
        write_settings(store, **switches)
        return home

    def program_env(self, home, bus_address=None):
        env = dict(self.env, HOME=home, XDG_RUNTIME_DIR=os.path.join(home, "runtime"),
                   DBUS_SESSION_BUS_ADDRESS=bus_address or self.address, PULSE_SERVER="unix:" + self.pulse_socket)
        env.pop("NO_AT_BRIDGE")
        if shutil.which("system_profiler", path=env["PATH"]):
            raise AssertionError("a system_profiler on PATH would stand in for the sound server")
        return env

    # ---- for the subclasses ----

    def start_display(self):
        raise NotImplementedError

    def host_command(self):
        raise NotImplementedError

    def start_host(self, bus_address):
        """Starts the tray host on the bus at `bus_address`; its process,
        once its watcher is there and it has registered as a host."""
        env = dict(self.env, DBUS_SESSION_BUS_ADDRESS=bus_address, **self.host_env)
        bus = Bus(bus_address)

        def ready(process):
            if process.poll() is not None:
                return "ended"
            try:
                return bus.get(WATCHER, "/StatusNotifierWatcher", WATCHER, "IsStatusNotifierHostRegistered")
            except GLib.Error:
                return False
        try:
            # gtk-sni-tray's --watcher may ask its own watcher before that is
            # on the bus, and end: it gets another go.
            for _ in range(3):
                process = self.spawn(self.host_command(), self.host_name, env=env)
                if until(lambda: ready(process), what=self.host_name + "'s watcher and host on the bus",
                         explain=lambda: self.log(self.host_name)) is True:
                    return process
                self.stop(process)
            raise AssertionError("%s ended at every start\n%s" % (self.host_name, self.log(self.host_name)))
        finally:
            bus.close()


class X11Session(Session):
    """Xvfb without a window manager; gtk-sni-tray hosts the tray."""

    name = "x11-sni"
    host_name = "gtk-sni-tray"

    def start_display(self):
        self.screen = Desktop(self.env, tray=False)
        self._closers.append(self.screen.close)
        self.env["DISPLAY"] = self.screen.display

    def host_command(self):
        return ["gtk-sni-tray-standalone", "--watcher", "--top", "--end", "--size", "24"]

    def program_env(self, home, bus_address=None):
        return dict(super().program_env(home, bus_address), QT_QPA_PLATFORM="xcb")

    def windows(self, pid):
        """The program's mapped top-level windows (pop-ups left out): dicts
        of id, name and width."""
        found = []
        for window in self.screen.xdotool("search", "--onlyvisible", "--pid", str(pid), check=False):
            info = subprocess.run(["xwininfo", "-id", window], env=self.env, capture_output=True, text=True,
                                  timeout=10).stdout
            if not info or "Override Redirect State: yes" in info:
                continue
            name = re.search(r'Window id: \S+ "(.*)"', info)
            width = re.search(r"Width: (\d+)", info)
            found.append({"id": int(window), "name": name.group(1) if name else "",
                          "width": int(width.group(1)) if width else 0})
        return found

    def main_window(self, pid):
        """The program's main window while it is shown, or None."""
        return next((w for w in self.windows(pid) if w["name"] == "Sonalyn" and w["width"] >= 600), None)

    def request_close(self, window):
        request_close(self.screen.display, window["id"])

    def brought_forward(self, pid):
        """With no window manager, in front means shown."""
        return self.main_window(pid)


class SwaySession(Session):
    """sway without a screen (wlroots' headless backend), run as nobody;
    waybar hosts the tray."""

    name = "sway-waybar"
    user = NOBODY
    host_name = "waybar"
    host_env = {"GDK_BACKEND": "wayland"}

    SWAY_CONFIG = """xwayland disable
output HEADLESS-1 resolution 1280x800
# Activation requests with a valid token take the focus.
focus_on_window_activation focus
"""

    WAYBAR_CONFIG = {"layer": "top", "position": "top", "height": 26, "modules-left": [], "modules-center": [],
                     "modules-right": ["tray"], "tray": {"icon-size": 18, "spacing": 4}}

    def start_display(self):
        config = self.file("sway.conf", self.SWAY_CONFIG)
        env = dict(self.env, WLR_BACKENDS="headless", WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1")
        self.sway = self.spawn(["sway", "-c", config], "sway", env=env)

        def sockets():
            if self.sway.poll() is not None:
                raise AssertionError("sway ended with exit code %s\n%s" % (self.sway.returncode, self.log("sway")))
            ipc = glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock"))
            wayland = [p for p in glob.glob(os.path.join(self.runtime, "wayland-*")) if not p.endswith(".lock")]
            return (ipc[0], wayland[0]) if ipc and wayland else None
        self.ipc, self.wayland = until(sockets, what="sway's sockets", explain=lambda: self.log("sway"))
        until(lambda: self.swaymsg("-t", "get_outputs", check=False).returncode == 0, what="sway's IPC")
        self.env["WAYLAND_DISPLAY"] = os.path.basename(self.wayland)

    def host_command(self):
        config = self.file("waybar.json", json.dumps(self.WAYBAR_CONFIG))
        style = self.file("waybar.css", "* { font-family: monospace; font-size: 12px; }\n")
        return ["waybar", "-c", config, "-s", style]

    def program_env(self, home, bus_address=None):
        return dict(super().program_env(home, bus_address), QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY=self.wayland)

    def swaymsg(self, *args, check=True):
        return self.run(["swaymsg", "-s", self.ipc, *args], check=check)

    def views(self):
        """Every window sway manages, in any workspace (the scratchpad too)."""
        found = []

        def walk(node):
            if node.get("pid") is not None and node.get("type") in ("con", "floating_con"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(self.swaymsg("-t", "get_tree").stdout))
        return found

    def windows(self, pid):
        """The program's windows: dicts of id, name, app id and focus."""
        return [{"id": v["id"], "name": v.get("name"), "app_id": v.get("app_id"), "focused": v.get("focused")}
                for v in self.views() if v["pid"] == pid]

    def main_window(self, pid):
        # By title alone: sway sizes every window to its tile.
        return next((w for w in self.windows(pid) if w["name"] == "Sonalyn"), None)

    def focused(self):
        return next((v for v in self.views() if v.get("focused")), None)

    def request_close(self, window):
        self.swaymsg("[con_id=%d]" % window["id"], "kill")

    def brought_forward(self, pid):
        """Its main window, once it has the focus."""
        window = self.main_window(pid)
        return window if window and window["focused"] else None

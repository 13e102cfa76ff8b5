"""Two whole desktops for the tray tests, beside hosts.py's bars: GNOME Shell
43 with its AppIndicator extension, and KDE Plasma 5.27 (KWin, kded5 and
plasmashell), each run headless as nobody on a session bus of its own. The
shell is the tray host, and shows notifications itself. What it shows is read
from the shell: on GNOME through a small extension of the test's own that
answers over the session bus (gnome-probe/); on Plasma as plasmashell reads
the item, over the bus, with clicks through KWin's fake input."""
import json
import os
import shutil
import subprocess
import time

from desktop import BUS_CONFIG, read_line
from hosts import NOBODY, WATCHER, Bus, Session
from polling import until

HERE = os.path.dirname(os.path.abspath(__file__))
PROBE_UUID = "sonalyn-probe@tests.nimbrel.com"
PROBE = "com.nimbrel.SonalynProbe"
PROBE_PATH = "/com/nimbrel/SonalynProbe"


def drawn_pixels(path, box):
    """Within `box` (x, y, width, height) of the PNG at `path`, the (r, g, b)
    of each pixel that differs from the box's top left one, its background."""
    import gi
    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf
    image = GdkPixbuf.Pixbuf.new_from_file(path)
    channels, stride, data = image.get_n_channels(), image.get_rowstride(), image.get_pixels()
    left, top = int(box["x"]), int(box["y"])
    right = min(image.get_width(), left + int(box["width"]))
    bottom = min(image.get_height(), top + int(box["height"]))

    def pixel(x, y):
        at = y * stride + x * channels
        return tuple(data[at:at + 3])
    background = pixel(left, top)
    return [pixel(x, y) for y in range(top, bottom) for x in range(left, right) if pixel(x, y) != background]


class ShellSession(Session):
    """A desktop whose shell is also the tray host: it starts with the
    display, on the session bus. Notifications are not these tests' to read
    here (dunst's desktops have them)."""

    user = NOBODY
    notification_daemon = False

    def start_system_bus(self):
        """A system bus of the desktop's own, for the shell's services to find
        nothing on (the machine's may list seats the shell would try to take)."""
        runtime = self.folder("system-bus", mode=0o700)
        config = self.file("system-bus.conf", BUS_CONFIG.replace("<type>session</type>", "<type>system</type>") %
                           runtime)
        process, address = read_line(self.as_user(["dbus-daemon", "--config-file=" + config, "--nofork",
                                                   "--print-address={fd}"]), self.env, stderr=subprocess.DEVNULL)
        self._processes.append(process)
        return address

    def start_host(self, bus_address):
        """The shell is the host: there is none to start on another bus."""
        if bus_address != self.address:
            raise AssertionError("%s hosts the tray on its own session bus only" % self.host_name)
        bus = Bus(bus_address)
        try:
            until(lambda: self._host_ready(bus), timeout=20, what=self.host_name + "'s watcher and host on the bus",
                  explain=lambda: self.log(self.host_name))
        finally:
            bus.close()
        return None

    @staticmethod
    def _host_ready(bus):
        try:
            return bus.get(WATCHER, "/StatusNotifierWatcher", WATCHER, "IsStatusNotifierHostRegistered")
        except Exception:
            return False

    def program_env(self, home, bus_address=None):
        return dict(super().program_env(home, bus_address), QT_QPA_PLATFORM="wayland",
                    WAYLAND_DISPLAY=self.env["WAYLAND_DISPLAY"])


class GnomeSession(ShellSession):
    """gnome-shell --headless on a virtual monitor, in a network namespace of
    its own (it looks for extension updates as it starts), its settings in a
    keyfile that enables the AppIndicator extension and the probe."""

    name = "gnome"
    host_name = "gnome-shell"
    WIDTH, HEIGHT = 1280, 800

    KEYFILE = """[org/gnome/shell]
enabled-extensions=['ubuntu-appindicators@ubuntu.com', '%s']
welcome-dialog-last-shown-version='999'

[org/gnome/desktop/interface]
enable-animations=false
""" % PROBE_UUID

    def start_display(self):
        home = self.env["HOME"]
        extensions = self.folder("home", ".local", "share", "gnome-shell", "extensions")
        probe = os.path.join(extensions, PROBE_UUID)
        shutil.copytree(os.path.join(HERE, "gnome-probe"), probe)
        settings = self.folder("home", ".config", "glib-2.0", "settings")
        with open(os.path.join(settings, "keyfile"), "w") as f:
            f.write(self.KEYFILE)
        for folder, _, files in os.walk(home):
            for name in [folder] + [os.path.join(folder, f) for f in files]:
                os.chown(name, *self.user)
        env = dict(self.env, DBUS_SESSION_BUS_ADDRESS=self.address, DBUS_SYSTEM_BUS_ADDRESS=self.start_system_bus(),
                   GSETTINGS_BACKEND="keyfile", XDG_SESSION_TYPE="wayland")
        # unshare as root, then the user: a network of its own, with no way out.
        command = ["unshare", "--net"] + self.as_user(
            ["gnome-shell", "--headless", "--wayland", "--virtual-monitor", "%dx%d" % (self.WIDTH, self.HEIGHT)])
        with open(os.path.join(self.logs, self.host_name), "ab") as output:
            self.shell = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=output, stderr=output)
        self._processes.append(self.shell)
        bus = Bus(self.address)
        self._closers.append(bus.close)

        def probe_up():
            if self.shell.poll() is not None:
                raise AssertionError("gnome-shell ended with exit code %s\n%s" % (self.shell.returncode,
                                                                                   self.log(self.host_name)))
            return bus.owner(PROBE)
        until(probe_up, timeout=30, what="gnome-shell with the test's extension on the bus",
              explain=lambda: self.log(self.host_name))
        self.probe = bus
        self.env["WAYLAND_DISPLAY"] = os.path.join(self.runtime, "wayland-0")

    def _ask(self, method, signature="", *args):
        return self.probe.call(PROBE, PROBE_PATH, PROBE, method, signature, *args)

    # ---- what the shell shows ----

    def indicators(self):
        """The shell's tray indicators: dicts of role, id, busName, icon (the
        icon it draws: kind and path or names), visible, menuOpen, menu (its
        entries: label, ornament, sensitive, or separator; each with its box),
        and the indicator's own box."""
        return json.loads(self._ask("Indicators")[0])

    def indicator(self, item):
        """The indicator of `item` (bus name, path), the tray's, once the shell shows it."""
        return next((i for i in self.indicators() if item[0] in i["role"]), None)

    def click(self, x, y):
        self._ask("Click", "dd", float(x), float(y))

    def click_on(self, shown):
        """A click in the middle of what the probe showed at `shown`'s box."""
        self.click(shown["x"] + shown["width"] / 2, shown["y"] + shown["height"] / 2)

    # ---- the tray as the tests read it on every shell ----

    def shown_icon(self, item):
        """The file the shell draws as the item's icon, or why there is none."""
        indicator = self.indicator(item)
        if not indicator or not indicator["visible"]:
            return "(not shown: %r)" % (indicator,)
        icon = indicator["icon"] or {}
        return icon.get("path") or "(not a file: %r)" % (icon,)

    def icon_pixels(self, item):
        """The pixels of the item's icon as the panel draws it: (r, g, b) of
        each one that differs from the panel behind it."""
        indicator = self.indicator(item)
        path = os.path.join(self.folder("shots"), "panel.png")
        self.screenshot(path)
        return drawn_pixels(path, indicator)

    def shown_menu(self, item):
        """The menu as the shell shows it, opened with a click on the icon:
        a line per entry, "(o) " before one the shell marks with a dot (a
        radio button that is on), "[x] " with a check mark; "---" for a
        separator; a heading in parentheses."""
        menu = self._open_menu(item)
        lines = []
        for entry in menu:
            if entry.get("separator"):
                lines.append("---")
                continue
            mark = {"dot": "(o) ", "check": "[x] "}.get(entry["ornament"], "")
            lines.append(mark + entry["label"] if entry["sensitive"] else "(%s)" % entry["label"])
        return lines

    def radio_on(self, item, label):
        return "(o) " + label in self.shown_menu(item)

    def check_icon_style(self, test, item):
        """GNOME draws its panel icons in one colour, light on the dark bar:
        so must ours be, not the full-colour pixmap."""
        pixels = self.icon_pixels(item)
        coloured = [p for p in pixels if max(p) - min(p) > 12]
        test.assertTrue(any(min(p) > 180 for p in pixels), "no light pixels in the icon: %r" % (pixels[:20],))
        test.assertEqual(coloured[:5], [], "the icon is drawn in colour, not in the panel's one colour")

    def choose(self, item, label):
        """A click on the menu's entry `label`, as a user gives it."""
        entry = next(e for e in self._open_menu(item) if e.get("label") == label)
        self.click_on(entry)
        until(lambda: not self.indicator(item)["menuOpen"], timeout=10, what="the menu to close after the click")

    def _open_menu(self, item):
        until(lambda: self.indicator(item), what="the item's indicator in the panel")
        clicked = [None]

        def shown():
            now = self.indicator(item)
            entries = now["menuOpen"] and now["menu"]
            if entries and all(e["mapped"] for e in entries):
                return entries
            # The shell opens it once the time for a double click (which
            # would show the window instead) has passed; a click that came
            # as it closed is given again.
            if not now["menuOpen"] and (clicked[0] is None or time.monotonic() - clicked[0] > 2):
                self.click_on(now)
                clicked[0] = time.monotonic()
            return None
        return until(shown, timeout=10, what="the item's menu open in the panel",
                     explain=lambda: "the indicator: %r" % (self.indicator(item),))

    def screenshot(self, path):
        """The whole screen as PNG at `path` (a folder the desktop's user may write)."""
        if not self._ask("Screenshot", "s", path)[0]:
            raise AssertionError("the shell took no screenshot\n" + self.log(self.host_name))

    # ---- windows, as test_desktops asks for them ----

    def windows(self, pid):
        return [w for w in json.loads(self._ask("Windows")[0]) if w["pid"] == pid]

    def main_window(self, pid):
        return next((w for w in self.windows(pid) if w["title"] == "Sonalyn" and not w["minimized"]), None)

    def request_close(self, window):
        self._ask("Close", "t", window["id"])

    def brought_forward(self, pid):
        window = self.main_window(pid)
        return window if window and window["focused"] else None

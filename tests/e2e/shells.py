"""Two whole desktops for the tray tests, beside hosts.py's bars: GNOME Shell
43 with its AppIndicator extension, and KDE Plasma 5.27 (KWin, kded5 and
plasmashell), each run headless as nobody on a session bus of its own. The
shell is the tray host. What it shows is read from the shell: on GNOME
through a small extension of the test's own that answers over the session bus
(gnome-probe/), which also clicks; on Plasma as plasmashell reads the item
over the bus, from its accessibility tree and KWin's screenshots, with a
right click and keys through KWin's fake input (kwin_driver.py)."""
import glob
import json
import os
import shutil
import subprocess
import sys
import time

from desktop import BUS_CONFIG, read_line
from hosts import NOBODY, WATCHER, Bus, Monitor, Session, unmnemonic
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
        until(lambda: not (self.indicator(item) or {"menuOpen": True})["menuOpen"], timeout=10,
              what="the menu to close after the click")

    def _open_menu(self, item):
        until(lambda: self.indicator(item), what="the item's indicator in the panel")
        clicked, last = [None], [None]

        def shown():
            now = self.indicator(item)
            if now is None:
                return None  # the extension makes it anew when the item comes again
            entries = now["menuOpen"] and now["menu"]
            if entries and all(e["mapped"] for e in entries):
                # Laid out: the same in two readings, so a click lands where
                # it was read.
                steady, last[0] = entries == last[0], entries
                return entries if steady else None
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

    def _menu_shown(self):
        """Whether KWin shows a pop-up of plasmashell's: the tray's menu."""
        plasma = self.kde_bus.pid("org.kde.plasmashell")
        return self._script("""var all = workspace.clientList();
for (var i = 0; i < all.length; ++i)
    if (all[i].pid == %d && all[i].popupWindow)
        out(all[i].width + "x" + all[i].height);""" % plasma)

    def windows(self, pid):
        return [w for w in json.loads(self._ask("Windows")[0]) if w["pid"] == pid]

    def main_window(self, pid):
        return next((w for w in self.windows(pid) if w["title"] == "Sonalyn" and not w["minimized"]), None)

    def request_close(self, window):
        self._ask("Close", "t", window["id"])

    def brought_forward(self, pid):
        window = self.main_window(pid)
        return window if window and window["focused"] else None


class PlasmaSession(ShellSession):
    """KWin on a virtual output, kded5 for the tray's watcher, the activity
    manager, then plasmashell, as a Plasma session starts them. plasmashell
    hosts the tray; the test reads the item as it does, over the bus, and
    the tray's icon and menu from plasmashell's accessibility tree, and
    clicks through KWin's fake input (the driver, kwin_driver.py)."""

    name = "plasma"
    host_name = "plasmashell"
    WIDTH, HEIGHT = 1280, 800

    def start_display(self):
        home = self.env["HOME"]
        bin_folder = self.folder("bin")
        # kwin_wayland carries a file capability that a container's bounding
        # set may lack, and then no exec of it works: a copy carries none.
        kwin = os.path.join(bin_folder, "kwin_wayland")
        shutil.copy("/usr/bin/kwin_wayland", kwin)
        # The driver is a copy of the interpreter, so that its desktop entry
        # alone names it: KWin grants fake input by the executable's path.
        self.driver_binary = os.path.join(bin_folder, "sonalyn-kwin-driver")
        shutil.copy(os.path.realpath(sys.executable), self.driver_binary)
        applications = self.folder("home", ".local", "share", "applications")
        with open(os.path.join(applications, "sonalyn-kwin-driver.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Sonalyn's test driver\nExec=%s\nNoDisplay=true\n"
                    "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n"
                    "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n" % self.driver_binary)
        for folder, _, files in os.walk(home):
            for name in [folder] + [os.path.join(folder, f) for f in files]:
                os.chown(name, *self.user)
        bus = Bus(self.address)
        self._closers.append(bus.close)
        self.kde_bus = bus
        env = dict(self.env, DBUS_SESSION_BUS_ADDRESS=self.address, XDG_SESSION_TYPE="wayland",
                   KDE_FULL_SESSION="true", XDG_CURRENT_DESKTOP="KDE", KDE_SESSION_VERSION="5")
        self.kwin = self.spawn([kwin, "--virtual", "--width", str(self.WIDTH), "--height", str(self.HEIGHT),
                                "--no-lockscreen", "--no-global-shortcuts", "--socket", "wayland-0"], "kwin", env=env)
        socket = os.path.join(self.runtime, "wayland-0")

        def kwin_up():
            if self.kwin.poll() is not None:
                raise AssertionError("kwin_wayland ended with exit code %s\n%s" % (self.kwin.returncode,
                                                                                    self.log("kwin")))
            return os.path.exists(socket) and bus.owner("org.kde.KWin")
        until(kwin_up, timeout=30, what="KWin's socket and its name on the bus", explain=lambda: self.log("kwin"))
        self.env["WAYLAND_DISPLAY"] = socket
        env.update(WAYLAND_DISPLAY="wayland-0", QT_QPA_PLATFORM="wayland")
        self.shell_env = env
        # The activity manager first, which a session's bus would start with
        # the display in its environment: plasmashell waits for it, and so do
        # kconf_update's scripts that kded5 runs as it starts (for 30 s).
        manager = (glob.glob("/usr/lib/*/libexec/kactivitymanagerd") or ["kactivitymanagerd"])[0]
        self.spawn([manager], "kactivitymanagerd", env=env)
        until(lambda: bus.owner("org.kde.ActivityManager"), what="the activity manager on the bus",
              explain=lambda: self.log("kactivitymanagerd"))
        self.spawn(["kded5"], "kded5", env=env)
        until(lambda: bus.owner("org.kde.kded5"), what="kded5 on the bus", explain=lambda: self.log("kded5"))
        # A session's kded5 loads the watcher when a host first asks for it
        # through the bus's activation; here the test asks.
        bus.call("org.kde.kded5", "/kded", "org.kde.kded5", "loadModule", "s", "statusnotifierwatcher", timeout=60)
        # What plasmashell asks of the items and their menus, and what they
        # signal: the test reads the tray as it does.
        self.watch = Monitor(self.address, ["type='method_call',interface='org.freedesktop.DBus.Properties'",
                                            "type='method_call',interface='com.canonical.dbusmenu'",
                                            "type='signal',interface='com.canonical.dbusmenu'"])
        self._closers.append(self.watch.close)
        self.start_accessibility_bus(env)
        self.spawn(["plasmashell", "--no-respawn"], self.host_name,
                   env=dict(env, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
        self.driver = self.start_driver(env)

    def start_accessibility_bus(self, env):
        """The accessibility bus, through its launcher on the session bus, as
        a session has it: plasmashell's tree is read there."""
        self.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], "at-spi", env=env)
        return until(lambda: self._a11y_address(), timeout=30, what="the accessibility bus",
                     explain=lambda: self.log("at-spi"))

    def _a11y_address(self):
        if not self.kde_bus.owner("org.a11y.Bus"):
            return None
        try:
            return self.kde_bus.call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress")[0]
        except Exception:
            return None

    def start_driver(self, env):
        log = open(os.path.join(self.logs, "driver"), "ab")
        self._closers.append(log.close)
        process = subprocess.Popen(self.as_user([self.driver_binary, os.path.join(HERE, "kwin_driver.py")]),
                                   env=dict(env, PYTHONDONTWRITEBYTECODE="1"), stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=log, text=True)
        self._processes.append(process)
        line = process.stdout.readline().strip()
        if line != "ready":
            raise AssertionError("the KWin driver did not start (%r)\n%s" % (line, self.log("driver")))
        return process

    def tell(self, *words):
        """One command to the driver (see kwin_driver.py); fails with its error."""
        self.driver.stdin.write(" ".join(str(w) for w in words) + "\n")
        self.driver.stdin.flush()
        answer = self.driver.stdout.readline().strip()
        if answer != "ok":
            raise AssertionError("the KWin driver: %s\n%s" % (answer or "(ended)", self.log("driver")))

    def ask(self, *words):
        """A command whose answer is JSON (see kwin_driver.py)."""
        self.driver.stdin.write(" ".join(str(w) for w in words) + "\n")
        self.driver.stdin.flush()
        answer = self.driver.stdout.readline().strip()
        if not answer.startswith("ok "):
            raise AssertionError("the KWin driver: %s\n%s" % (answer or "(ended)", self.log("driver")))
        return json.loads(answer[3:])

    # ---- what plasmashell shows ----

    def tray_button(self, title="Sonalyn"):
        """The tray's button for the item titled `title` in the panel, as the
        accessibility tree has it (the task bar's is wider), or None."""
        def find(node):
            if node is None:
                return None
            x, y, width, height = node["box"]
            if node["name"] == title and node["role"] == "push button" and "showing" in node["states"] and \
                    0 < width <= 40 and y >= self.HEIGHT - 60:
                return node
            return next((found for found in map(find, node["children"]) if found), None)
        return find(self.ask("tree", "plasmashell"))

    def _plasma(self):
        return self.kde_bus.owner("org.kde.plasmashell")

    def _read_by_plasma(self, item, interface, member):
        plasma = self._plasma()
        return [c for c in self.watch.seen(interface, member) if c[3] == item[0] and c[5] == plasma]

    def shown_icon(self, item):
        """The icon file plasmashell draws, as it reads the item: IconName in
        IconThemePath, once it has read the item's properties and shows its
        button in the tray."""
        if not self._read_by_plasma(item, "org.freedesktop.DBus.Properties", "GetAll"):
            return "(plasmashell has not read the item)"
        if not self.tray_button():
            return "(no button for the item in the tray)"
        properties = self.bus.get_all(*item, "org.kde.StatusNotifierItem")
        name, theme = properties.get("IconName"), properties.get("IconThemePath")
        if not name:
            return "(no icon name: the pixmap)"
        return os.path.join(theme, "hicolor", "scalable", "apps", name + ".svg")

    def screenshot(self, path, box=None):
        """The screen, or `box` (x, y, width, height) of it, as PNG at `path`
        (a folder the desktop's user may write)."""
        self.tell("shot", *(box or (0, 0, self.WIDTH, self.HEIGHT)), path)

    def check_icon_style(self, test, item):
        """Plasma draws its tray icons in one colour, its panel's text colour
        (a one-colour SVG names KDE's colour class for that): so must ours be,
        not the full-colour pixmap."""
        button = until(self.tray_button, what="the item's button in the tray")
        path = os.path.join(self.folder("shots"), "tray.png")
        self.screenshot(path, button["box"])
        x, y, width, height = button["box"]
        pixels = drawn_pixels(path, {"x": 0, "y": 0, "width": width, "height": height})
        coloured = [p for p in pixels if max(p) - min(p) > 12]
        test.assertTrue(any(max(p) < 100 for p in pixels), "no dark pixels in the icon: %r" % (pixels[:20],))
        test.assertEqual(coloured[:5], [], "the icon is drawn in colour, not in the panel's one colour")

    def _menu(self, item):
        """The menu as plasmashell keeps it: the layout it read (GetLayout),
        with every ItemsPropertiesUpdated since applied, read again after a
        LayoutUpdated; entries as (id, properties) in order."""
        menu = self.bus.get(*item, "org.kde.StatusNotifierItem", "Menu")
        until(lambda: self._read_by_plasma((item[0], menu), "com.canonical.dbusmenu", "GetLayout"), timeout=10,
              what="plasmashell to read the item's menu", explain=lambda: self.log(self.host_name))
        signals = self.watch.seen("com.canonical.dbusmenu")
        layouts = [i for i, c in enumerate(signals) if c[1] == "LayoutUpdated"]
        cached = getattr(self, "_cached_menu", None)
        if cached is None or cached[0] != (item, layouts[-1] if layouts else None):
            _, (_, _, children) = self.bus.call(item[0], menu, "com.canonical.dbusmenu", "GetLayout", "iias",
                                                0, -1, [])
            entries = [(child_id, dict(props)) for child_id, props, _ in children]
            cached = ((item, layouts[-1] if layouts else None), entries, len(signals))
            self._cached_menu = cached
        entries = [(entry_id, dict(props)) for entry_id, props in cached[1]]
        for signal in signals[cached[2]:]:
            if signal[1] != "ItemsPropertiesUpdated":
                continue
            changed, removed = signal[4]
            for entry_id, props in entries:
                props.update(dict(changed).get(entry_id, {}))
                for name in dict(removed).get(entry_id, []):
                    props.pop(name, None)
        return entries

    def shown_menu(self, item):
        """The menu as plasmashell draws it: a line per entry, "(o) " or
        "( ) " before a radio button, "[x] " or "[ ] " before a check box;
        "---" for a separator; a heading (greyed out) in parentheses."""
        lines = []
        for _, props in self._menu(item):
            if props.get("type") == "separator":
                lines.append("---")
                continue
            label = unmnemonic(props.get("label", ""))
            kind, on = props.get("toggle-type"), props.get("toggle-state") == 1
            if kind == "radio":
                label = ("(o) " if on else "( ) ") + label
            elif kind == "checkmark":
                label = ("[x] " if on else "[ ] ") + label
            lines.append(label if props.get("enabled", True) else "(%s)" % label)
        return lines

    def radio_on(self, item, label):
        return "(o) " + label in self.shown_menu(item)

    def choose(self, item, label):
        """The entry `label` chosen in the menu plasmashell opens on a right
        click on the icon: Down to it (past the headings, which take no
        focus), then Return, each a key of KWin's fake input."""
        enabled = [props for _, props in self._menu(item)
                   if props.get("type") != "separator" and props.get("enabled", True)]
        steps = 1 + [unmnemonic(p.get("label", "")) for p in enabled].index(label)
        menu = (item[0], self.bus.get(*item, "org.kde.StatusNotifierItem", "Menu"))

        def opened():
            return [c for c in self._read_by_plasma(menu, "com.canonical.dbusmenu", "Event") if c[4][1] == "opened"]
        before = len(opened())
        button = until(self.tray_button, what="the item's button in the tray")
        x, y, width, height = button["box"]
        self.tell("click", x + width / 2, y + height / 2, "right")
        until(lambda: len(opened()) > before, timeout=10, what="plasmashell to open the item's menu",
              explain=lambda: self.log(self.host_name))
        # Told before it shows: the keys go to the menu once KWin has mapped it.
        until(self._menu_shown, timeout=10, what="the menu's window on the screen")
        for _ in range(steps):
            self.tell("key", "Down")
        self.tell("key", "Return")

    # ---- windows, through a KWin script ----

    def _script(self, body):
        """Runs `body` as a KWin script; what it print()s, a line each."""
        self._scripts = getattr(self, "_scripts", 0) + 1
        token = "sonalyn-%d" % self._scripts
        path = os.path.join(self.folder("scripts"), token + ".js")
        with open(path, "w") as f:
            f.write("function out(text) { print('%s ' + text); }\n%s\nprint('%s end');\n" % (token, body, token))
        os.chmod(path, 0o644)
        scripting = ("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting")
        self.kde_bus.call(*scripting, "loadScript", "ss", path, token)
        self.kde_bus.call(*scripting, "start")
        log = os.path.join(self.logs, "kwin")

        def printed():
            with open(log, encoding="utf-8", errors="replace") as f:
                lines = [line.split(token + " ", 1)[1] for line in f.read().splitlines() if token + " " in line]
            return lines if lines and lines[-1] == "end" else None
        try:
            return until(printed, timeout=10, what="KWin's script to run", explain=lambda: self.log("kwin"))[:-1]
        finally:
            self.kde_bus.call(*scripting, "unloadScript", "s", token)

    def _menu_shown(self):
        """Whether KWin shows a pop-up of plasmashell's: the tray's menu."""
        plasma = self.kde_bus.pid("org.kde.plasmashell")
        return self._script("""var all = workspace.clientList();
for (var i = 0; i < all.length; ++i)
    if (all[i].pid == %d && all[i].popupWindow)
        out(all[i].width + "x" + all[i].height);""" % plasma)

    def windows(self, pid):
        lines = self._script("""var all = workspace.clientList();
for (var i = 0; i < all.length; ++i) {
    var w = all[i];
    if (w.pid == %d && !w.popupWindow)
        out(JSON.stringify({id: String(w.internalId), title: w.caption, focused: w.active, minimized: w.minimized,
                            width: w.width}));
}""" % pid)
        return [json.loads(line) for line in lines]

    def main_window(self, pid):
        return next((w for w in self.windows(pid) if w["title"] == "Sonalyn" and not w["minimized"]), None)

    def request_close(self, window):
        self._script("""var all = workspace.clientList();
for (var i = 0; i < all.length; ++i)
    if (String(all[i].internalId) == "%s")
        all[i].closeWindow();""" % window["id"])

    def brought_forward(self, pid):
        window = self.main_window(pid)
        return window if window and window["focused"] else None

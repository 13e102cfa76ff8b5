"""What the accessibility tests share: an X server, a session bus and an
accessibility bus of the test's own, and the program's tree read through
them as a screen reader reads it. Every process is stopped by its id."""
import os
import shutil
import subprocess
import tempfile
import unittest

from desktop import BUS_CONFIG, Desktop, read_line, stop
from polling import until

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

# The tree arrives over D-Bus from another process; on a busy two-core machine
# it can take a while.
TREE_TIMEOUT = 90.0


class Node:
    """One object of the tree as read at one moment; `path` is its place, the
    child indexes from the application down; `accessible` the object itself,
    to act on."""

    def __init__(self, path, role, name, description, text, focused, checked=False, enabled=True, accessible=None):
        self.path, self.role, self.name, self.description = path, role, name, description
        self.text, self.focused, self.checked, self.enabled = text, focused, checked, enabled
        self.accessible = accessible

    def words(self):
        """Everything a screen reader could speak for this object."""
        return [w for w in (self.name, self.description, self.text) if w]

    def within(self, other):
        return self.path[:len(other.path)] == other.path

    def __str__(self):
        line = "  " * len(self.path) + "%s %r" % (self.role, self.name)
        if self.description:
            line += " description=%r" % self.description
        if self.text is not None:
            line += " text=%r" % self.text
        if self.focused:
            line += " FOCUSED"
        if not self.enabled:
            line += " DISABLED"
        return line


class ReaderCase(unittest.TestCase):
    """One X server and one pair of buses for the class; `self.app` is the
    run of the program whose tree is read."""

    app = None

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="sonalyn-a11y-")
        cls.addClassCleanup(shutil.rmtree, cls.root, True)
        runtime = os.path.join(cls.root, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("DBUS_", "AT_SPI_", "XDG_", "DISPLAY", "WAYLAND_"))}
        env.update(XDG_RUNTIME_DIR=runtime, HOME=cls.root, LANG="C.UTF-8")

        screen = Desktop(env, tray=False)
        cls.addClassCleanup(screen.close)
        env["DISPLAY"] = screen.display

        config = os.path.join(cls.root, "session.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG % runtime)
        # No service directories: nothing is started behind the test's back.
        bus, address = read_line(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address={fd}"],
                                 env, stderr=subprocess.DEVNULL)
        cls.addClassCleanup(stop, bus)
        env["DBUS_SESSION_BUS_ADDRESS"] = address

        # The launcher owns org.a11y.Bus on the session bus and starts the
        # accessibility bus, whose daemon starts the registry; all of them in
        # a session of their own, so they end together.
        launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], env=env, start_new_session=True,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cls.addClassCleanup(stop, launcher, True)
        cls.env = env
        cls.a11y_address = until(lambda: cls._a11y_bus_address(launcher), timeout=60,
                                 what="the accessibility bus on the session bus")

        # The reader finds the accessibility bus the way a screen reader does.
        os.environ.update(env)
        for key in [k for k in os.environ if k.startswith("AT_SPI_")]:
            del os.environ[key]
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib
        import pyatspi
        cls.Atspi, cls.GLib, cls.pyatspi = Atspi, GLib, pyatspi
        cls.desktop = pyatspi.Registry.getDesktop(0)
        # Read every property afresh: focus and names change under the test.
        cls.desktop.set_cache_mask(Atspi.Cache.NONE)

    @classmethod
    def _a11y_bus_address(cls, launcher):
        if launcher.poll() is not None:
            raise AssertionError("%s ended with exit code %s" % (BUS_LAUNCHER, launcher.returncode))
        result = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
                                 "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                                env=cls.env, capture_output=True, text=True, timeout=30)
        if "true" not in result.stdout.split():
            return None
        result = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                                 "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                                env=cls.env, capture_output=True, text=True, timeout=30)
        return result.stdout.strip() if result.returncode == 0 and result.stdout.strip() else None

    # ---- reading the tree ----

    @classmethod
    def _pump(cls):
        context = cls.GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def application(self):
        """The program's root in the tree, found by its process id."""
        self._pump()
        if self.app.poll() is not None:
            raise AssertionError("sonalyn ended early with exit code %s" % self.app.returncode)
        for i in range(self.desktop.childCount):
            try:
                child = self.desktop.getChildAtIndex(i)
                if child is not None and child.get_process_id() == self.app.pid:
                    return child
            except self.GLib.Error:  # an application that has just gone away
                continue
        return None

    def tree(self):
        """The showing part of the program's tree, depth first; hidden pages
        and widgets are left out, as a screen reader leaves them out."""
        root = self.application()
        if root is None:
            self.last_tree = []
            return []
        nodes = []

        def walk(acc, path):
            try:
                states = acc.getState()
                showing = states.contains(self.pyatspi.STATE_SHOWING)
                if path and not showing:
                    return
                role = acc.getRoleName()
                text = None
                if states.contains(self.pyatspi.STATE_EDITABLE):
                    text = acc.queryText().getText(0, -1)
                nodes.append(Node(path, role, acc.name or "", acc.description or "", text,
                                  states.contains(self.pyatspi.STATE_FOCUSED),
                                  states.contains(self.pyatspi.STATE_CHECKED),
                                  states.contains(self.pyatspi.STATE_ENABLED), acc))
                for i in range(acc.childCount):
                    child = acc.getChildAtIndex(i)
                    if child is not None:
                        walk(child, path + (i,))
            except (self.GLib.Error, NotImplementedError):  # an object that went away while being read
                return

        walk(root, ())
        self.last_tree = nodes
        return nodes

    def outline(self):
        if not getattr(self, "last_tree", None):
            return "(no tree for sonalyn: its application is not on the accessibility bus)"
        return "the tree as read last:\n" + "\n".join(str(node) for node in self.last_tree)

    def focused(self, nodes):
        return next((n for n in nodes if n.focused), None)

    def focus_moved_from(self, previous, timeout=5):
        """The focused object once it is another than `previous`; the same one
        (or none) if the focus stays put, as it may at a dead end."""
        def moved():
            node = self.focused(self.tree())
            return node if node and (previous is None or node.path != previous.path) else None
        try:
            return until(moved, timeout=timeout, what="the focus to move")
        except AssertionError:
            return self.focused(self.last_tree)

    def press(self, node):
        """What a click does, through the object's own action, as a screen
        reader's user presses it."""
        actions = node.accessible.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        press = next((i for i, name in enumerate(names) if name.lower() in ("press", "click")), None)
        if press is None:
            raise AssertionError("%s %r has no press action, only %r" % (node.role, node.name, names))
        actions.doAction(press)

    # ---- keys ----

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            raise AssertionError("xdotool %s failed: %s" % (" ".join(args), result.stderr))
        return result.stdout.split()

    def main_window(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.app.pid)], env=self.env,
                               capture_output=True, text=True, timeout=30).stdout.split()
        for window in found:
            name = subprocess.run(["xdotool", "getwindowname", window], env=self.env, capture_output=True,
                                  text=True, timeout=30).stdout.strip()
            if name == "Sonalyn":
                return window
        return None

"""The tests' hands on KWin: run as a copy of the interpreter that a desktop
entry allows KWin's fake input (shells.PlasmaSession), as the desktop's user.
It reads one command a line on stdin and answers "ok" or "error: ..." on
stdout:

    click X Y [left|right]   the pointer to (X, Y) and a click there
    key NAME                 a press and release of Down, Return or Escape
    shot X Y WIDTH HEIGHT PNG  that part of the screen, from KWin's screenshot
                             service (which its desktop entry allows too)
    tree APP                 "ok " and, as JSON, the accessibility tree of
                             the application APP: each object's name, role,
                             states, its box on the screen and its children
"""
import json
import os
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wayland  # noqa: E402

BUTTONS = {"left": wayland.BTN_LEFT, "right": wayland.BTN_RIGHT}
KEYS = {"Down": wayland.KEY_DOWN, "Return": wayland.KEY_ENTER, "Escape": wayland.KEY_ESC}


def shot(x, y, width, height, path):
    import gi
    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf, Gio, GLib
    read, write = os.pipe()
    fds = Gio.UnixFDList.new_from_array([write])  # the list owns it now
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply, _ = bus.call_with_unix_fd_list_sync(
        "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureArea",
        GLib.Variant("(iiuua{sv}h)", (x, y, width, height, {}, 0)), GLib.VariantType("(a{sv})"),
        Gio.DBusCallFlags.NONE, 10000, fds, None)
    for fd in fds.steal_fds():
        os.close(fd)
    results = reply.unpack()[0]
    with os.fdopen(read, "rb") as pipe:
        data = pipe.read()
    w, h, stride = results["width"], results["height"], results["stride"]
    # QImage's ARGB32 in memory, little-endian: B, G, R, A.
    rgba = bytearray(len(data))
    rgba[0::4], rgba[1::4], rgba[2::4], rgba[3::4] = data[2::4], data[1::4], data[0::4], data[3::4]
    image = GdkPixbuf.Pixbuf.new_from_bytes(GLib.Bytes.new(bytes(rgba)), GdkPixbuf.Colorspace.RGB, True, 8, w, h,
                                            stride)
    image.savev(path, "png", [], [])


def tree(application):
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    def walk(node, depth):
        if node is None or depth > 40:
            return None
        try:
            box = node.get_extents(Atspi.CoordType.SCREEN)
            states = node.get_state_set()
            out = {"name": node.get_name(), "role": node.get_role_name(),
                   "states": sorted(Atspi.StateType(s).value_nick for s in states.get_states()),
                   "box": [box.x, box.y, box.width, box.height], "children": []}
            for i in range(node.get_child_count()):
                child = walk(node.get_child_at_index(i), depth + 1)
                if child is not None:
                    out["children"].append(child)
            return out
        except Exception as error:  # an object that went as it was read
            return {"name": None, "role": "gone", "error": str(error), "states": [], "box": [0, 0, 0, 0],
                    "children": []}
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == application:
            app.set_cache_mask(Atspi.Cache.NONE)  # menus come and go under the test
            return walk(app, 0)
    return None


def main():
    device = wayland.FakeInput(os.environ["WAYLAND_DISPLAY"])
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        try:
            if words[0] == "click":
                device.move(float(words[1]), float(words[2]))
                button = BUTTONS[words[3] if len(words) > 3 else "left"]
                device.button(button, True)
                device.button(button, False)
            elif words[0] == "tree":
                print("ok " + json.dumps(tree(" ".join(words[1:]))), flush=True)
                continue
            elif words[0] == "shot":
                shot(*map(int, words[1:5]), words[5])
            elif words[0] == "key":
                device.key(KEYS[words[1]], True)
                device.key(KEYS[words[1]], False)
            else:
                raise ValueError("no command %r" % words[0])
            print("ok", flush=True)
        except Exception:  # told to the test, which fails with it
            print("error: " + traceback.format_exc().replace("\n", " | "), flush=True)
    device.close()


if __name__ == "__main__":
    main()

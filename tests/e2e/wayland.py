"""An xdg-activation token from a Wayland compositor, asked for the way a
launcher asks before it starts a program, through libwayland-client itself
(no toolkit needed)."""
import ctypes
import ctypes.util

_w = ctypes.cdll.LoadLibrary(ctypes.util.find_library("wayland-client") or "libwayland-client.so.0")


class _Message(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("signature", ctypes.c_char_p), ("types", ctypes.c_void_p)]


class _Interface(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("version", ctypes.c_int),
                ("method_count", ctypes.c_int), ("methods", ctypes.POINTER(_Message)),
                ("event_count", ctypes.c_int), ("events", ctypes.POINTER(_Message))]


class _Argument(ctypes.Union):
    _fields_ = [("i", ctypes.c_int32), ("u", ctypes.c_uint32), ("s", ctypes.c_char_p), ("o", ctypes.c_void_p)]


_w.wl_display_connect.restype = ctypes.c_void_p
_w.wl_display_connect.argtypes = [ctypes.c_char_p]
_w.wl_display_disconnect.argtypes = [ctypes.c_void_p]
_w.wl_display_roundtrip.argtypes = [ctypes.c_void_p]
_w.wl_proxy_marshal_array_flags.restype = ctypes.c_void_p
_w.wl_proxy_marshal_array_flags.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p, ctypes.c_uint32,
                                            ctypes.c_uint32, ctypes.POINTER(_Argument)]
_w.wl_proxy_add_listener.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
_w.wl_proxy_destroy.argtypes = [ctypes.c_void_p]
_w.wl_proxy_get_version.restype = ctypes.c_uint32
_w.wl_proxy_get_version.argtypes = [ctypes.c_void_p]

_REGISTRY = ctypes.addressof(_Interface.in_dll(_w, "wl_registry_interface"))
_SURFACE = ctypes.addressof(_Interface.in_dll(_w, "wl_surface_interface"))
_SEAT = ctypes.addressof(_Interface.in_dll(_w, "wl_seat_interface"))


def _messages(*entries):
    array = (_Message * len(entries))()
    for message, (name, signature, types) in zip(array, entries):
        message.name, message.signature = name, signature
        message.types = ctypes.cast(types, ctypes.c_void_p) if types is not None else None
    return array


# The two interfaces of xdg-activation-v1, as its XML describes them.
_token_types_serial = (ctypes.c_void_p * 2)(None, _SEAT)
_token_types_surface = (ctypes.c_void_p * 1)(_SURFACE)
_null_type = (ctypes.c_void_p * 1)(None)
_token_requests = _messages((b"set_serial", b"uo", _token_types_serial), (b"set_app_id", b"s", _null_type),
                            (b"set_surface", b"o", _token_types_surface), (b"commit", b"", None),
                            (b"destroy", b"", None))
_token_events = _messages((b"done", b"s", _null_type))
_TOKEN = _Interface(b"xdg_activation_token_v1", 1, 5, _token_requests, 1, _token_events)
_activation_types_token = (ctypes.c_void_p * 1)(ctypes.addressof(_TOKEN))
_activation_types_activate = (ctypes.c_void_p * 2)(None, _SURFACE)
_activation_requests = _messages((b"destroy", b"", None), (b"get_activation_token", b"n", _activation_types_token),
                                 (b"activate", b"so", _activation_types_activate))
_ACTIVATION = _Interface(b"xdg_activation_v1", 1, 3, _activation_requests, 0, None)

_Global = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint32, ctypes.c_char_p, ctypes.c_uint32)
_GlobalRemove = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint32)
_Done = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_char_p)


def _call(proxy, opcode, interface, version, *arguments):
    array = (_Argument * max(1, len(arguments)))()
    for slot, (kind, value) in zip(array, arguments):
        setattr(slot, kind, value)
    return _w.wl_proxy_marshal_array_flags(proxy, opcode, interface, version, 0, array)


def activation_token(display, app_id=None):
    """A fresh token from the compositor at `display` (a socket path or
    name), asked for with no seat, serial or surface."""
    connection = _w.wl_display_connect(display.encode())
    if not connection:
        raise AssertionError("cannot connect to the Wayland display " + display)
    found, answer = {}, {}

    def on_global(_data, _registry, name, interface, _version):
        if interface == b"xdg_activation_v1":
            found["name"] = name

    def on_done(_data, _token, text):
        answer["token"] = text.decode()

    # The callbacks must outlive every dispatch below.
    callbacks = [_Global(on_global), _GlobalRemove(lambda *_: None), _Done(on_done)]
    registry_listener = (ctypes.c_void_p * 2)(*(ctypes.cast(c, ctypes.c_void_p) for c in callbacks[:2]))
    token_listener = (ctypes.c_void_p * 1)(ctypes.cast(callbacks[2], ctypes.c_void_p))
    try:
        registry = _call(connection, 1, _REGISTRY, _w.wl_proxy_get_version(connection), ("o", None))
        _w.wl_proxy_add_listener(registry, registry_listener, None)
        _w.wl_display_roundtrip(connection)
        if "name" not in found:
            raise AssertionError("the compositor offers no xdg_activation_v1")
        activation = _call(registry, 0, ctypes.addressof(_ACTIVATION), 1, ("u", found["name"]),
                           ("s", b"xdg_activation_v1"), ("u", 1), ("o", None))
        token = _call(activation, 1, ctypes.addressof(_TOKEN), 1, ("o", None))
        _w.wl_proxy_add_listener(token, token_listener, None)
        if app_id:
            _call(token, 1, None, 1, ("s", app_id.encode()))
        _call(token, 3, None, 1)  # commit
        for _ in range(10):
            if "token" in answer or _w.wl_display_roundtrip(connection) < 0:
                break
        if "token" not in answer:
            raise AssertionError("the compositor gave no activation token")
        return answer["token"]
    finally:
        _w.wl_display_disconnect(connection)


# KWin's fake input (org_kde_kwin_fake_input, version 4): pointer and keys as
# a real device's, for a client a desktop entry allows (see kwin_driver.py).
_no_types = (ctypes.c_void_p * 3)()  # no argument of these is an object
_fake_requests = _messages(*((name, signature, _no_types) for name, signature in (
    (b"authenticate", b"ss"), (b"pointer_motion", b"ff"), (b"button", b"uu"), (b"axis", b"uf"),
    (b"touch_down", b"2uff"), (b"touch_motion", b"2uff"), (b"touch_up", b"2u"), (b"touch_cancel", b"2"),
    (b"touch_frame", b"2"), (b"pointer_motion_absolute", b"3ff"), (b"keyboard_key", b"4uu"))))
_FAKE_INPUT = _Interface(b"org_kde_kwin_fake_input", 4, 11, _fake_requests, 0, None)
BTN_LEFT, BTN_RIGHT = 0x110, 0x111
KEY_ESC, KEY_ENTER, KEY_DOWN = 1, 28, 108


class FakeInput:
    """A connection to KWin at `display` with its fake input device."""

    def __init__(self, display):
        self.connection = _w.wl_display_connect(display.encode())
        if not self.connection:
            raise AssertionError("cannot connect to the Wayland display " + display)
        found = {}

        def on_global(_data, _registry, name, interface, version):
            if interface == b"org_kde_kwin_fake_input":
                found["name"], found["version"] = name, version
        self._callbacks = [_Global(on_global), _GlobalRemove(lambda *_: None)]
        listener = (ctypes.c_void_p * 2)(*(ctypes.cast(c, ctypes.c_void_p) for c in self._callbacks))
        self._listener = listener
        registry = _call(self.connection, 1, _REGISTRY, _w.wl_proxy_get_version(self.connection), ("o", None))
        _w.wl_proxy_add_listener(registry, listener, None)
        _w.wl_display_roundtrip(self.connection)
        if "name" not in found:
            raise AssertionError("KWin offers this client no org_kde_kwin_fake_input (is its desktop entry found?)")
        self.version = min(4, found["version"])
        self.device = _call(registry, 0, ctypes.addressof(_FAKE_INPUT), self.version, ("u", found["name"]),
                            ("s", b"org_kde_kwin_fake_input"), ("u", self.version), ("o", None))
        self._send(0, ("s", b"Sonalyn's tests"), ("s", b"clicks and keys as a user gives them"))

    def _send(self, opcode, *arguments):
        _call(self.device, opcode, None, self.version, *arguments)
        _w.wl_display_roundtrip(self.connection)

    def move(self, x, y):
        self._send(9, ("i", int(x * 256)), ("i", int(y * 256)))

    def button(self, button, pressed):
        self._send(2, ("u", button), ("u", 1 if pressed else 0))

    def key(self, key, pressed):
        self._send(10, ("u", key), ("u", 1 if pressed else 0))

    def close(self):
        _w.wl_display_disconnect(self.connection)

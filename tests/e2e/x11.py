"""Small X11 helpers for the end-to-end tests: a close request the way a
window manager sends it (WM_DELETE_WINDOW), through libX11 itself."""
import ctypes
import ctypes.util

_x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
_x.XOpenDisplay.restype = ctypes.c_void_p
_x.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x.XInternAtom.restype = ctypes.c_ulong
_x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
_x.XFlush.argtypes = [ctypes.c_void_p]
_x.XCloseDisplay.argtypes = [ctypes.c_void_p]


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def request_close(display, window):
    """Asks `window` to close, as a click on its close button would."""
    dpy = _x.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError("cannot open display " + display)
    try:
        event = _Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = _x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = _x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        _x.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
        _x.XFlush(dpy)
    finally:
        _x.XCloseDisplay(dpy)


class _MapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class _AnyEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", _MapEvent), ("pad", ctypes.c_long * 24)]


_ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_errors = _ErrorHandler(lambda display, error: 0)  # a window gone before we looked
_x.XSetErrorHandler.argtypes = [_ErrorHandler]
_x.XDefaultRootWindow.restype = ctypes.c_ulong
_x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
_x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_void_p)]
_x.XFree.argtypes = [ctypes.c_void_p]
_x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                  ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                  ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                  ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]


def wait_mapped(display, name, min_width, on_ready):
    """Blocks until a top-level window called `name`, wider than `min_width`,
    is mapped; returns its id. `on_ready` runs once the watch is in place,
    so that nothing mapped after it is missed. Waits on the X server's own
    events: no polling that would take the processor from the program timed."""
    _x.XSetErrorHandler(_ignore_errors)
    dpy = _x.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError("cannot open display " + display)
    try:
        _x.XSelectInput(dpy, _x.XDefaultRootWindow(dpy), 1 << 19)  # SubstructureNotifyMask
        _x.XFlush(dpy)
        on_ready()
        event = _AnyEvent()
        while True:
            _x.XNextEvent(dpy, ctypes.byref(event))
            if event.type != 19:  # MapNotify
                continue
            window = event.xmap.window
            root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
            width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
            if not _x.XGetGeometry(dpy, window, *(ctypes.byref(v) for v in (root, x, y, width, height, border, depth))):
                continue
            title = ctypes.c_void_p()
            if not _x.XFetchName(dpy, window, ctypes.byref(title)) or not title.value:
                continue
            matches = ctypes.string_at(title.value) == name.encode()
            _x.XFree(title)
            if matches and width.value > min_width:
                return window
    finally:
        _x.XCloseDisplay(dpy)


def icon_sizes(display, window):
    """The sizes (width, height) of the icons `window` carries in _NET_WM_ICON."""
    dpy = _x.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError("cannot open display " + display)
    try:
        kind, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        atom = _x.XInternAtom(dpy, b"_NET_WM_ICON", 0)
        if _x.XGetWindowProperty(dpy, window, atom, 0, 1 << 20, 0, 0, ctypes.byref(kind), ctypes.byref(fmt),
                                 ctypes.byref(count), ctypes.byref(after), ctypes.byref(data)) != 0 \
                or not data.value:
            return []
        # Format 32 comes as longs: width, height, then width * height pixels, per icon.
        values = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:count.value]
        _x.XFree(data)
        sizes, i = [], 0
        while i + 2 <= len(values):
            sizes.append((values[i], values[i + 1]))
            i += 2 + values[i] * values[i + 1]
        return sizes
    finally:
        _x.XCloseDisplay(dpy)

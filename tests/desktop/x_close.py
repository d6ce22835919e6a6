"""Asking an X window to close as a window manager's close button does: a
WM_DELETE_WINDOW client message sent to it (ICCCM), with no window manager
needed on the display. Through libX11 (ctypes)."""

import ctypes

_X = ctypes.CDLL("libX11.so.6")
_X.XOpenDisplay.restype = ctypes.c_void_p
_X.XOpenDisplay.argtypes = [ctypes.c_char_p]
_X.XInternAtom.restype = ctypes.c_ulong
_X.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_X.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                          ctypes.c_void_p]
_X.XFlush.argtypes = [ctypes.c_void_p]
_X.XCloseDisplay.argtypes = [ctypes.c_void_p]

_CLIENT_MESSAGE = 33


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    # XEvent: the size of 24 longs, whichever kind it holds.
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


def _open(display):
    dpy = _X.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError("cannot open X display " + display)
    return dpy


def name_close_atoms(display):
    """Makes the atoms of the message known on `display` (":N", a server run
    with -noreset, which keeps them): a client that asks for them only if they
    exist (wlroots 0.15's X11 backend) and starts before any window manager
    made them would never know the message."""
    dpy = _open(display)
    for name in (b"WM_PROTOCOLS", b"WM_DELETE_WINDOW"):
        _X.XInternAtom(dpy, name, 0)
    _X.XCloseDisplay(dpy)


def close_window(display, window):
    """Asks X window `window` (an id) on `display` (":N") to close."""
    dpy = _open(display)
    try:
        event = _Event()
        event.client.type = _CLIENT_MESSAGE
        event.client.window = window
        event.client.message_type = _X.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = _X.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        event.client.data[1] = 0  # CurrentTime
        if not _X.XSendEvent(dpy, window, 0, 0, ctypes.byref(event)):
            raise RuntimeError("XSendEvent failed")
        _X.XFlush(dpy)
    finally:
        _X.XCloseDisplay(dpy)

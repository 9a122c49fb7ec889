#!/usr/bin/env python3
"""Prints one line per top-level window that the window manager takes in or lets go.

The window manager reparents a top-level window into its frame when the window is mapped and
back to the root when it is withdrawn, so these lines show that a window came on screen even
when it went away again at once, too fast for polling, and in which order windows came. Lines:
"reparent WINDOW PARENT ROOT NAME", ids in hex, NAME the window's title (WM_NAME) at that
moment, possibly empty. Runs until it is killed.
"""

import ctypes
import sys

REPARENT_NOTIFY = 21
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


class ReparentEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("event", ctypes.c_ulong),
        ("window", ctypes.c_ulong),
        ("parent", ctypes.c_ulong),
        ("x", ctypes.c_int),
        ("y", ctypes.c_int),
        ("override_redirect", ctypes.c_int),
    ]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("reparent", ReparentEvent), ("pad", ctypes.c_long * 24)]


def main() -> int:
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    # A window gone before its name is asked for must not end the watcher.
    error_handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
    xlib.XSetErrorHandler(error_handler)

    def name_of(window: int) -> str:
        name = ctypes.c_char_p()
        if not xlib.XFetchName(display, window, ctypes.byref(name)) or not name.value:
            return ""
        text = name.value.decode("latin-1")
        xlib.XFree(ctypes.cast(name, ctypes.c_void_p))
        return text

    display = xlib.XOpenDisplay(None)
    if not display:
        print("x11-watch: cannot open the display", file=sys.stderr)
        return 1
    root = xlib.XDefaultRootWindow(display)
    xlib.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY_MASK)
    xlib.XFlush(display)
    print("watching", flush=True)
    event = Event()
    while True:
        xlib.XNextEvent(display, ctypes.byref(event))
        if event.type == REPARENT_NOTIFY:
            r = event.reparent
            print(f"reparent {r.window:#x} {r.parent:#x} {root:#x} {name_of(r.window)}", flush=True)


if __name__ == "__main__":
    sys.exit(main())

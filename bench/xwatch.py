"""A program's window on the X server that DISPLAY names, watched from outside the program: when it first
shows a picture. Through Xlib and the DAMAGE extension, loaded with ctypes (libX11 and libXdamage, which
SDL's and Mesa's packages bring).

The whole screen is watched for drawing, from the watcher's start on, so no drawing can come before the
watch does. Each time something was drawn (and from then on every 50 ms until a picture is seen), the
program's window is looked for (a window whose _NET_WM_PID is the program's, at the top of the tree or
inside a window manager's frame) and the pixels it shows on the screen are read: the first picture is
the first of more than one colour. A window manager's map of a window counts as drawing too, and leaves
it in one colour, so a picture counted has a pattern of its own (the console's text, say).
"""
import ctypes
import select
import time

SUBSTRUCTURE_REDIRECT_MASK = 1 << 20
DAMAGE_REPORT_RAW_RECTANGLES = 0
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
RECHECK_S = 0.05
XA_CARDINAL = 6


class _DamageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong)]


class _Attributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class _Image(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("damage", _DamageEvent),
                ("pad", ctypes.c_long * 24)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
# A window may be gone before it is watched or asked about: such errors are expected, and ignored.
_ignore_errors = _ERROR_HANDLER(lambda display, error: 0)


def _libraries():
    x11 = ctypes.CDLL("libX11.so.6")
    damage = ctypes.CDLL("libXdamage.so.1")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                               ctypes.POINTER(ctypes.c_uint)]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Event)]
    x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
        ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
    x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_Attributes)]
    x11.XGetImage.restype = ctypes.POINTER(_Image)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.POINTER(_Image)]
    x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                          ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
    damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                             ctypes.POINTER(ctypes.c_int)]
    damage.XDamageCreate.restype = ctypes.c_ulong
    damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
    return x11, damage


class FirstPicture:
    """Watches from its making on; first_picture(pid) then waits for that program's first picture."""

    def __init__(self):
        self.x11, self.damage = _libraries()
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("no X server: DISPLAY names none")
        self.x11.XSetErrorHandler(_ignore_errors)
        event_base = ctypes.c_int()
        error_base = ctypes.c_int()
        if not self.damage.XDamageQueryExtension(self.display, ctypes.byref(event_base),
                                                 ctypes.byref(error_base)):
            raise RuntimeError("the X server has no DAMAGE extension")
        self.damage_notify = event_base.value
        self.root = self.x11.XDefaultRootWindow(self.display)
        self.pid_atom = self.x11.XInternAtom(self.display, b"_NET_WM_PID", 0)
        self.damage.XDamageCreate(self.display, self.root, DAMAGE_REPORT_RAW_RECTANGLES)
        self.x11.XSync(self.display, 0)  # watching before the program starts

    def close(self):
        self.x11.XCloseDisplay(self.display)

    def window_manager_runs(self):
        """Whether a client has the root window's SubstructureRedirect, as only a window manager may."""
        attributes = _Attributes()
        return (self.x11.XGetWindowAttributes(self.display, self.root, ctypes.byref(attributes)) != 0 and
                attributes.all_event_masks & SUBSTRUCTURE_REDIRECT_MASK != 0)

    def _pid_of(self, window):
        kind = ctypes.c_ulong()
        size = ctypes.c_int()
        count = ctypes.c_ulong()
        after = ctypes.c_ulong()
        data = ctypes.c_void_p()
        found = self.x11.XGetWindowProperty(self.display, window, self.pid_atom, 0, 1, 0, XA_CARDINAL,
                                            ctypes.byref(kind), ctypes.byref(size), ctypes.byref(count),
                                            ctypes.byref(after), ctypes.byref(data)) == 0
        pid = None
        if found and data.value:
            if count.value == 1 and size.value == 32:
                pid = ctypes.cast(data, ctypes.POINTER(ctypes.c_long))[0]
            self.x11.XFree(data)
        return pid

    def _children(self, window):
        root = ctypes.c_ulong()
        parent = ctypes.c_ulong()
        children = ctypes.POINTER(ctypes.c_ulong)()
        count = ctypes.c_uint()
        if not self.x11.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent),
                                   ctypes.byref(children), ctypes.byref(count)):
            return []
        found = [children[i] for i in range(count.value)]
        if children:
            self.x11.XFree(children)
        return found

    def _window_of(self, pid, parent=None, depth=3):
        """The process's window at the top of the tree or below it (in a window manager's frame)."""
        for window in self._children(self.root if parent is None else parent):
            if self._pid_of(window) == pid:
                return window
            found = self._window_of(pid, window, depth - 1) if depth > 1 else None
            if found:
                return found
        return None

    def _shows_a_picture(self, window):
        """Whether the part of the window on the screen is of more than one colour: read from the root
        window, since a window's own pixels can be read only where it is wholly on the screen."""
        attributes = _Attributes()
        screen = _Attributes()
        x = ctypes.c_int()
        y = ctypes.c_int()
        child = ctypes.c_ulong()
        if (self.x11.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)) == 0 or
                self.x11.XGetWindowAttributes(self.display, self.root, ctypes.byref(screen)) == 0 or
                not self.x11.XTranslateCoordinates(self.display, window, self.root, 0, 0, ctypes.byref(x),
                                                   ctypes.byref(y), ctypes.byref(child))):
            return False
        left, top = max(x.value, 0), max(y.value, 0)
        right = min(x.value + attributes.width, screen.width)
        bottom = min(y.value + attributes.height, screen.height)
        if right <= left or bottom <= top:
            return False
        image = self.x11.XGetImage(self.display, self.root, left, top, right - left, bottom - top, ALL_PLANES,
                                   Z_PIXMAP)
        if not image:
            return False
        rows = image.contents.bytes_per_line * image.contents.height
        pixel = image.contents.bits_per_pixel // 8
        data = ctypes.string_at(image.contents.data, rows)
        self.x11.XDestroyImage(image)
        return pixel > 0 and data != data[:pixel] * (rows // pixel)

    def first_picture(self, pid, timeout):
        """The time.perf_counter() at which a window of the process pid first showed a picture, as the
        watcher saw it drawn; None if none did within timeout seconds."""
        deadline = time.perf_counter() + timeout
        event = _Event()
        connection = self.x11.XConnectionNumber(self.display)
        window = None
        drawn_on = False  # something was drawn since the window was found, and no picture seen yet
        checked = time.perf_counter()
        while True:
            drawn = False
            while self.x11.XPending(self.display) > 0:
                self.x11.XNextEvent(self.display, ctypes.byref(event))
                drawn = drawn or event.type == self.damage_notify
            seen = time.perf_counter()
            if seen > deadline:
                return None
            # Read again now and then once something was drawn: a window drawn on before it could be seen
            # (its manager's frame not yet shown) shows its picture once it can be. Not before: each read
            # of the screen keeps the X server from the program's own requests.
            if drawn or (drawn_on and seen - checked > RECHECK_S):
                window = window or self._window_of(pid)
                drawn_on = window is not None
                checked = seen
                if window and self._shows_a_picture(window):
                    return seen
            select.select([connection], [], [], min(deadline - seen, RECHECK_S))

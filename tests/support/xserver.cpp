#include "support/xserver.h"

#include "support/wait_until.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <initializer_list>
#include <thread>

namespace {

// A property of type `type` (any type for AnyPropertyType) as text; empty when the window has none.
std::string textProperty(Display* display, Window window, const char* name, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // Reads at most 1024 units of 32 bits, so text beyond 4096 bytes is cut off. A property of
    // another type still counts as Success, with its real type in `actual`, hence the second
    // check. Only format 8 holds bytes; Xlib returns format 32 as an array of longs, which is not
    // text.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type, &actual,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if ((actual == type || type == AnyPropertyType) && format == 8) {
            text.assign(reinterpret_cast<const char*>(data), count);
        }
        XFree(data);
    }
    return text;
}

// Tries the UTF-8 title first. The fallback accepts only type STRING, so a WM_NAME of another type
// counts as no title.
std::string titleOf(Display* display, Window window) {
    std::string title =
        textProperty(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
    return title.empty() ? textProperty(display, window, "WM_NAME", XA_STRING) : title;
}

// Searches depth first: a child is compared, then all below it, before the next sibling. Siblings
// come bottom first, so of two windows with one title the one in the lower branch is found. An
// empty title matches the first window that has none. A window that goes during the search has no
// children to offer, and the search goes on with its siblings.
Window windowBelow(Display* display, Window parent, const std::string& title) {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) != 0) {
        for (unsigned i = 0; i < count && found == 0; ++i) {
            found = titleOf(display, children[i]) == title ? children[i]
                                                           : windowBelow(display, children[i], title);
        }
        XFree(children);
    }
    return found;
}

// A window may go while it is looked at: its errors are counted, not fatal.
int g_xErrors = 0;
// Xlib's default handler would print the error and end the process. The count is never reset, so
// callers note it beforehand and look for a change. Xlib ignores the returned value.
int countError(Display*, XErrorEvent*) {
    ++g_xErrors;
    return 0;
}

} // namespace

Picture readScreen() {
    Picture picture;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return picture;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image != nullptr) {
        picture.width = attributes.width;
        picture.height = attributes.height;
        picture.pixels.reserve(static_cast<std::size_t>(picture.width) *
                               static_cast<std::size_t>(picture.height));
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                // The screens here are 24-bit TrueColor, red in the top byte.
                picture.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return picture;
}

std::vector<ShownWindow> shownWindows() {
    std::vector<ShownWindow> shown;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return shown;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // A window may go between the query and the look at it.
    const auto previous = XSetErrorHandler(countError);
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            // A window that went after the query gives 0 here and is left out; so is one that
            // exists but is not mapped. The position is relative to the parent, here the root
            // window, and so is the place on the screen.
            if (XGetWindowAttributes(display, children[i], &a) != 0 && a.map_state == IsViewable) {
                shown.push_back({children[i], a.x, a.y, a.width, a.height});
            }
        }
        XFree(children);
    }
    // Brings in the errors of the calls above while countError is still set; after the next line
    // they would reach the previous handler.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return shown;
}

ShownWindow topWindowOf(unsigned long window) {
    ShownWindow top;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return top;
    }
    const auto previous = XSetErrorHandler(countError);
    const int errorsBefore = g_xErrors;
    Window at = window;
    // Climbs from parent to parent until the root window is next. For a program's window W in a
    // frame F, the first round finds parent F and moves there; the second finds the root as F's
    // parent and takes F's place and size. A window already directly below the root is its own top
    // window. Only the root itself has parent 0, which ends the loop as well.
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, at, &root, &parent, &children, &count) == 0) {
            break;
        }
        XFree(children);
        if (parent == root || parent == 0) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display, at, &a) != 0) {
                top = {at, a.x, a.y, a.width, a.height};
            }
            break;
        }
        at = parent;
    }
    XSync(display, False);
    // An error on the way means that a window went during the climb, so whatever was gathered is
    // dropped for the 0 x 0 answer.
    if (g_xErrors != errorsBefore) {
        top = {};
    }
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return top;
}

unsigned long focusedWindow() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 0;
    }
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    XCloseDisplay(display);
    // The server may also answer None, which is 0 already, or PointerRoot, where the focus follows
    // the pointer; neither is a window, so both become 0.
    return focus == PointerRoot ? 0 : focus;
}

bool windowManagerRuns() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XWindowAttributes root{};
    // all_event_masks joins what all clients have selected on the root window, not just this one.
    // The server grants SubstructureRedirect to one client at a time, and a window manager needs
    // it to intercept map requests.
    const bool runs = XGetWindowAttributes(display, DefaultRootWindow(display), &root) != 0 &&
                      (root.all_event_masks & SubstructureRedirectMask) != 0;
    XCloseDisplay(display);
    return runs;
}

void coverForAMoment(int x, int y, int width, int height) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    const Window cover =
        XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, 0, 0xFF0000);
    XMapRaised(display, cover);
    // Without the sync the requests could sit in Xlib's buffer through the pause and the cover
    // would not be seen. The sync after XDestroyWindow has the server take the cover down before
    // the function returns.
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XDestroyWindow(display, cover);
    XSync(display, False);
    XCloseDisplay(display);
}

bool windowManagerMapsWindows() {
    // The answer is not needed: with no manager the server maps the probe itself, but nobody sets
    // WM_STATE on it, and the second wait runs out with false.
    waitUntil(windowManagerRuns, std::chrono::milliseconds(20));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    // Made once a manager has the root window, so that the manager, not the server, maps it; the map
    // is asked for again every half second, as the manager may drop the request while it starts. The
    // manager marks a window it manages with WM_STATE.
    const Window probe =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 16, 16, 0, 0, BlackPixel(display, 0));
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    int tries = 0;
    const bool managed = waitUntil(
        [&] {
            // Tries 0, 25, 50 and so on ask for the map; 25 pauses of 20 ms make the half second.
            if (tries++ % 25 == 0) {
                XMapWindow(display, probe);
                XSync(display, False);
            }
            Atom type = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            XWindowAttributes a{};
            // Being viewable is not enough, as the server alone could have mapped the probe. When
            // WM_STATE is missing the call still succeeds, with type None, so the type decides. If
            // the first test fails the property is not asked for and data stays null.
            const bool shown = XGetWindowAttributes(display, probe, &a) != 0 && a.map_state == IsViewable &&
                               XGetWindowProperty(display, probe, wmState, 0, 2, False, wmState, &type,
                                                  &format, &count, &after, &data) == Success &&
                               type == wmState;
            if (data != nullptr) {
                XFree(data);
            }
            return shown;
        },
        std::chrono::milliseconds(20));
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
    return managed;
}

namespace {

// Key events for the key that types keysym, sent to the window in one go, as the keyboard sends them.
// False when the window is gone.
bool sendKeyEvents(unsigned long window, unsigned long keysym, std::initializer_list<bool> downs) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    const auto previous = XSetErrorHandler(countError);
    const int errorsBefore = g_xErrors;
    // All events go over one connection, so a press and its release arrive in the order given. The
    // state field stays 0: no modifier is held.
    for (const bool down : downs) {
        XKeyEvent key{};
        key.type = down ? KeyPress : KeyRelease;
        key.display = display;
        key.window = window;
        key.root = DefaultRootWindow(display);
        key.time = CurrentTime;
        key.same_screen = True;
        // Looked up in the mapping that this new connection got from the server, so it follows
        // SwappedKeys: with Q and A swapped, the keysym of Q gives the keycode that typed A
        // before.
        key.keycode = XKeysymToKeycode(display, keysym);
        XSendEvent(display, window, True, down ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent*>(&key));
    }
    // XSendEvent does not wait for the server; a window that is gone shows up as an error only
    // once the sync is done.
    XSync(display, False);
    const bool sent = g_xErrors == errorsBefore;
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return sent;
}

} // namespace

void sendKey(unsigned long window, unsigned long keysym, bool down) {
    // The answer is dropped: a window that is gone goes unnoticed here, where pressKey reports it.
    sendKeyEvents(window, keysym, {down});
}

bool pressKey(unsigned long window, unsigned long keysym) {
    return sendKeyEvents(window, keysym, {true, false});
}

namespace {

// The keysyms that each of the two keys types, in the server's mapping.
void setKeysyms(Display* display, const unsigned char (&keycodes)[2], int perKeycode,
                std::vector<unsigned long> (&keysyms)[2]) {
    // Replaces the whole row of one keycode, perKeycode keysyms long. The mapping belongs to the
    // server and holds for all its clients.
    for (int i = 0; i < 2; ++i) {
        XChangeKeyboardMapping(display, keycodes[i], perKeycode, keysyms[i].data(), 1);
    }
    XSync(display, False);
}

} // namespace

SwappedKeys::SwappedKeys(unsigned long a, unsigned long b) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    keycodes_[0] = XKeysymToKeycode(display, a);
    keycodes_[1] = XKeysymToKeycode(display, b);
    // Takes each key's full row, not just the keysym asked for, so that the shifted symbols move
    // with the plain ones. The row length is the same for all keycodes, so one perKeycode_ serves
    // both.
    for (int i = 0; i < 2; ++i) {
        KeySym* typed = XGetKeyboardMapping(display, keycodes_[i], 1, &perKeycode_);
        keysyms_[i].assign(typed, typed + perKeycode_);
        XFree(typed);
    }
    // The swap is made in a copy; keysyms_ keeps the original rows for the destructor.
    std::vector<unsigned long> swapped[2] = {keysyms_[1], keysyms_[0]};
    setKeysyms(display, keycodes_, perKeycode_, swapped);
    XCloseDisplay(display);
}

SwappedKeys::~SwappedKeys() {
    // perKeycode_ is still 0 when the constructor found no server and changed nothing, so there is
    // nothing to put back.
    Display* display = perKeycode_ != 0 ? XOpenDisplay(nullptr) : nullptr;
    if (display == nullptr) {
        return;
    }
    setKeysyms(display, keycodes_, perKeycode_, keysyms_);
    XCloseDisplay(display);
}

unsigned long windowNamed(const std::string& title) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 0;
    }
    const auto previous = XSetErrorHandler(countError);
    const Window found = windowBelow(display, DefaultRootWindow(display), title);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return found;
}

std::string windowTitle(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return {};
    }
    const auto previous = XSetErrorHandler(countError);
    // A window that is gone reads as one without a title.
    std::string title = titleOf(display, window);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return title;
}

std::string windowTextProperty(unsigned long window, const char* name) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return {};
    }
    const auto previous = XSetErrorHandler(countError);
    // Takes STRING, UTF8_STRING and other types alike, but textProperty still wants 8-bit items: a
    // list of atoms or numbers reads as empty.
    std::string text = textProperty(display, window, name, AnyPropertyType);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return text;
}

bool closeWindow(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const auto previous = XSetErrorHandler(countError);
    const int errorsBefore = g_xErrors;
    // With NoEventMask the event goes to the client that created the window, whatever events it
    // selected. True then says only that the window was there to receive it; the program decides
    // whether and when to close, so a caller that needs it gone must wait for that.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    const bool sent = g_xErrors == errorsBefore;
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return sent;
}

void askFullscreen(unsigned long window, bool on) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0; // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    event.xclient.data.l[3] = 2; // from a pager
    // Sent to the root window, with the target named inside the event, because the manager listens
    // there through these two masks. The root always exists, so no error is counted. data.l[2]
    // stays 0, as only one state is changed. Nothing tells the caller whether the manager
    // complied.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(display, False);
    XCloseDisplay(display);
}

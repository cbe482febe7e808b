#include "xserver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <initializer_list>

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
        picture.pixels.reserve(static_cast<std::size_t>(picture.width) * picture.height);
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
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display, children[i], &a) != 0 && a.map_state == IsViewable) {
                shown.push_back({children[i], a.x, a.y, a.width, a.height});
            }
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return shown;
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
    return focus == PointerRoot ? 0 : focus;
}

bool windowManagerRuns() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XWindowAttributes root{};
    const bool runs = XGetWindowAttributes(display, DefaultRootWindow(display), &root) != 0 &&
                      (root.all_event_masks & SubstructureRedirectMask) != 0;
    XCloseDisplay(display);
    return runs;
}

namespace {

// Key events for the key that types keysym, sent to the window in one go, as the keyboard sends them.
void sendKeyEvents(unsigned long window, unsigned long keysym, std::initializer_list<bool> downs) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    for (const bool down : downs) {
        XKeyEvent key{};
        key.type = down ? KeyPress : KeyRelease;
        key.display = display;
        key.window = window;
        key.root = DefaultRootWindow(display);
        key.time = CurrentTime;
        key.same_screen = True;
        key.keycode = XKeysymToKeycode(display, keysym);
        XSendEvent(display, window, True, down ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent*>(&key));
    }
    XSync(display, False);
    XCloseDisplay(display);
}

} // namespace

void sendKey(unsigned long window, unsigned long keysym, bool down) {
    sendKeyEvents(window, keysym, {down});
}

void pressKey(unsigned long window, unsigned long keysym) {
    sendKeyEvents(window, keysym, {true, false});
}

namespace {

// The keysyms that each of the two keys types, in the server's mapping.
void setKeysyms(Display* display, const unsigned char (&keycodes)[2], int perKeycode,
                std::vector<unsigned long> (&keysyms)[2]) {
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
    for (int i = 0; i < 2; ++i) {
        KeySym* typed = XGetKeyboardMapping(display, keycodes_[i], 1, &perKeycode_);
        keysyms_[i].assign(typed, typed + perKeycode_);
        XFree(typed);
    }
    std::vector<unsigned long> swapped[2] = {keysyms_[1], keysyms_[0]};
    setKeysyms(display, keycodes_, perKeycode_, swapped);
    XCloseDisplay(display);
}

SwappedKeys::~SwappedKeys() {
    Display* display = perKeycode_ != 0 ? XOpenDisplay(nullptr) : nullptr;
    if (display == nullptr) {
        return;
    }
    setKeysyms(display, keycodes_, perKeycode_, keysyms_);
    XCloseDisplay(display);
}

#include "xserver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

ScreenPicture readScreen() {
    ScreenPicture picture;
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

void coverForAMoment(int x, int y, int width, int height) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    const Window cover =
        XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, 0, 0xFF0000);
    XMapRaised(display, cover);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XDestroyWindow(display, cover);
    XSync(display, False);
    XCloseDisplay(display);
}

void pressKey(unsigned long window, unsigned long keysym) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    for (const int type : {KeyPress, KeyRelease}) {
        XKeyEvent key{};
        key.type = type;
        key.display = display;
        key.window = window;
        key.root = DefaultRootWindow(display);
        key.time = CurrentTime;
        key.same_screen = True;
        key.keycode = XKeysymToKeycode(display, keysym);
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent*>(&key));
    }
    XSync(display, False);
    XCloseDisplay(display);
}

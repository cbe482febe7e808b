/*
 * Asks the X server directly about the window manager and a window's full-screen state, and sends
 * the manager requests to change it. The public functions first get the X connection and window
 * from SDL; a null display means another driver, and then no X call is made. Nothing is kept
 * between calls, so an answer holds only for the moment it was read.
 */
#include "manager.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xatom.h>

namespace {

struct XWindow {
    Display* display = nullptr;
    Window window = 0;
};

// The X window behind an SDL window; a null display on any other driver.
XWindow xWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks this version against its own and fails the call if it is not filled in first.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return {};
    }
    return {info.info.x11.display, info.info.x11.window};
}

bool runsOn(Display* display) {
    XWindowAttributes root{};
    // all_event_masks joins what all clients selected on the root window, not just this
    // connection. A failed query counts as no manager.
    return XGetWindowAttributes(display, DefaultRootWindow(display), &root) != 0 &&
           (root.all_event_masks & SubstructureRedirectMask) != 0;
}

} // namespace

bool managerRuns(SDL_Window* window) {
    const XWindow x = xWindowOf(window);
    return x.display != nullptr && runsOn(x.display);
}

bool shownFullscreen(SDL_Window* window) {
    // SDL's desktop full-screen flag includes this bit, so both of its full-screen modes match.
    const bool sdl = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    const XWindow x = xWindowOf(window);
    if (x.display == nullptr || !runsOn(x.display)) {
        return sdl;
    }
    const Atom fullscreen = XInternAtom(x.display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool shown = false;
    if (XGetWindowProperty(x.display, x.window, XInternAtom(x.display, "_NET_WM_STATE", False), 0, 64, False,
                           XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        const auto* states = reinterpret_cast<const Atom*>(data);
        // A missing property, or one of another type, still returns Success, hence the checks on
        // type and format. Xlib hands out 32-bit items as longs, the size of an Atom.
        for (unsigned long i = 0; type == XA_ATOM && format == 32 && i < count; ++i) {
            shown = shown || states[i] == fullscreen;
        }
        XFree(data);
    }
    return shown;
}

void askManagerFullscreen(SDL_Window* window, bool on) {
    const XWindow x = xWindowOf(window);
    if (x.display == nullptr) {
        return;
    }
    // Zeroed, so data.l[2] names no second state to change.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = x.window;
    event.xclient.message_type = XInternAtom(x.display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0; // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(x.display, "_NET_WM_STATE_FULLSCREEN", False));
    event.xclient.data.l[3] = 1; // from an application
    XSendEvent(x.display, DefaultRootWindow(x.display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // Sends the buffered request without waiting for the manager, so shownFullscreen may still
    // give the old state just afterwards.
    XFlush(x.display);
}

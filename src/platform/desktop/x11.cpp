#include "platform/desktop/x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/keysym.h>

namespace {

// all_event_masks joins what all clients have selected on the root window, so the bit shows there
// whichever client holds it. X grants this selection to one client at a time. A failed query
// counts as no manager.
bool runsOn(Display* display) {
    XWindowAttributes root{};
    return XGetWindowAttributes(display, DefaultRootWindow(display), &root) != 0 &&
           (root.all_event_masks & SubstructureRedirectMask) != 0;
}

// A null display on any other driver.
XWindowRef xWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks the version the caller filled in before it writes the struct, so this must come
    // before the query.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return {};
    }
    return {info.info.x11.display, info.info.x11.window};
}

} // namespace

bool managerRuns(SDL_Window* window) {
    const XWindowRef x = xWindowOf(window);
    return x.display != nullptr && runsOn(x.display);
}

std::optional<bool> managerFullscreen(SDL_Window* window) {
    const XWindowRef x = xWindowOf(window);
    if (x.display == nullptr || !runsOn(x.display)) {
        return std::nullopt;
    }
    const Atom fullscreenAtom = XInternAtom(x.display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool fullscreen = false;
    if (XGetWindowProperty(x.display, x.window, XInternAtom(x.display, "_NET_WM_STATE", False), 0, 64, False,
                           XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        const auto* states = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; type == XA_ATOM && format == 32 && i < count; ++i) {
            fullscreen = fullscreen || states[i] == fullscreenAtom;
        }
        XFree(data);
    }
    return fullscreen;
}

void askManagerFullscreen(SDL_Window* window, bool on) {
    const XWindowRef x = xWindowOf(window);
    if (x.display == nullptr) {
        return;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = x.window;
    event.xclient.message_type = XInternAtom(x.display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0; // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(x.display, "_NET_WM_STATE_FULLSCREEN", False));
    event.xclient.data.l[3] = 1; // from an application
    // Sent to the root window, where the manager listens; xclient.window names the window meant.
    // l[2], a second state to change, stays 0.
    XSendEvent(x.display, DefaultRootWindow(x.display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // The flush sends the request but waits for no answer: the mode may change later, or not at
    // all.
    XFlush(x.display);
}

bool onX11(SDL_Window* window) {
    return xWindowOf(window).display != nullptr;
}

bool placeUnmanagedXWindow(SDL_Window* window, const SDL_Rect& place) {
    const XWindowRef x = xWindowOf(window);
    if (x.display == nullptr) {
        return false;
    }
    XWindowAttributes now{};
    XGetWindowAttributes(x.display, x.window, &now);
    // A window already in place returns before runsOn makes its own round trip.
    if ((now.x == place.x && now.y == place.y && now.width == place.w && now.height == place.h) ||
        runsOn(x.display)) {
        return false;
    }
    XMoveResizeWindow(x.display, x.window, place.x, place.y, static_cast<unsigned>(place.w),
                      static_cast<unsigned>(place.h));
    XSync(x.display, False);
    return true;
}

XWindowRef watchGoingWindow(SDL_Window* window) {
    const XWindowRef x = xWindowOf(window);
    if (x.display == nullptr) {
        return {};
    }
    // On a null display the events stay off, and endSentToGoneWindow returns before it would
    // disable them.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return x;
}

bool endSentToGoneWindow(const XWindowRef& gone) {
    Display* display = gone.display;
    if (display == nullptr) {
        return false;
    }
    // The round trip brings in every event the server sent before it destroyed the window.
    XSync(display, False);
    // Turns the X events now read into SDL_SYSWMEVENT entries, which the loop takes out; other
    // kinds stay queued.
    SDL_PumpEvents();
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    bool ended = false;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT) == 1) {
        if (event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
            continue;
        }
        XEvent& x = event.syswm.msg->msg.x11.event;
        // The id of the destroyed window is only compared here, never sent to the server, which
        // would answer with an error.
        if (x.xany.window != gone.window) {
            continue;
        }
        const bool closed = x.type == ClientMessage && x.xclient.message_type == protocols &&
                            static_cast<Atom>(x.xclient.data.l[0]) == deleteWindow;
        // Index 0 is the key's unshifted symbol, so Escape counts with Shift held too.
        const bool escape = x.type == KeyPress && XLookupKeysym(&x.xkey, 0) == XK_Escape;
        ended = ended || closed || escape;
    }
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    return ended;
}

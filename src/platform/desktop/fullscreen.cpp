#include "fullscreen.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace {

// The window manager is the one client that may select SubstructureRedirect on the root window.
bool managed(Display* display) {
    XWindowAttributes root{};
    return XGetWindowAttributes(display, DefaultRootWindow(display), &root) != 0 &&
           (root.all_event_masks & SubstructureRedirectMask) != 0;
}

// SDL makes an X window full screen by asking the window manager, then reports the display's size
// whether or not one answered. With none, the X window keeps the size it was made with (1 x 1 for
// one made 0 x 0) while SDL draws for the whole display, so the screen stays black. Where no client
// manages the root window, the X window is moved and sized to where SDL has it.
bool placeUnmanaged(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    SDL_Rect want{};
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &want);
    } else {
        SDL_GetWindowPosition(window, &want.x, &want.y);
        SDL_GetWindowSize(window, &want.w, &want.h);
    }
    Display* display = info.info.x11.display;
    XWindowAttributes now{};
    XGetWindowAttributes(display, info.info.x11.window, &now);
    if ((now.x == want.x && now.y == want.y && now.width == want.w && now.height == want.h) ||
        managed(display)) {
        return false;
    }
    XMoveResizeWindow(display, info.info.x11.window, want.x, want.y, static_cast<unsigned>(want.w),
                      static_cast<unsigned>(want.h));
    XSync(display, False);
    return true;
}

} // namespace

bool fitWindow(SDL_Window* window) {
    if (!placeUnmanaged(window)) {
        return false;
    }
    SDL_UpdateWindowSurface(window);
    return true;
}

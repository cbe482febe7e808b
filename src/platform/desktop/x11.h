// The X11 calls that SDL does not make for the layer's windows, for the windows unit alone: the window
// manager, where one runs (whether it does, whether it shows a window full screen, asking it to, which
// SDL does not follow when the manager changes it on its own); the X window's place where none runs;
// and the ends sent to a window while SDL destroys it. Each is a no-op on any other driver.
#pragma once

#include <optional>

struct SDL_Window;
struct SDL_Rect;

// A window manager runs on the window's X server: a client has the root window's SubstructureRedirect.
bool managerRuns(SDL_Window* window);

// Whether the window's manager shows it full screen; nothing where no window manager runs.
std::optional<bool> managerFullscreen(SDL_Window* window);

// Asks the window's manager to show it full screen, or not, as a pager would: for a window that SDL
// already has in the mode asked for, where SDL would do nothing.
void askManagerFullscreen(SDL_Window* window, bool on);

// The window is on X11.
bool onX11(SDL_Window* window);

// Moves and sizes the X window to `place` where it is elsewhere and no window manager runs, and waits
// for the X server to have done it. True when it moved.
bool placeUnmanagedXWindow(SDL_Window* window, const SDL_Rect& place);

struct _XDisplay; // Xlib's Display

// The X window behind an SDL window, and the X connection SDL's video keeps for it until SDL_Quit.
struct XWindowRef {
    _XDisplay* display = nullptr;
    unsigned long window = 0;
};

// Call right before SDL_DestroyWindow: from then on SDL hands out every X event it reads, also those of
// a window it no longer knows, which it would otherwise drop.
XWindowRef watchGoingWindow(SDL_Window* window);

// Call right after SDL_DestroyWindow: whether a close or Escape was sent to the window before it went,
// read from what SDL handed out. Ends the watch.
bool endSentToGoneWindow(const XWindowRef& gone);

// The window manager, where one runs on the X server: whether it does, whether it shows a window full
// screen, and asking it to. It may change a window's full screen on its own (a pager, a key of its
// own), which SDL does not follow.
#pragma once

struct SDL_Window;

// A window manager runs on the window's X server: a client has the root window's SubstructureRedirect.
bool managerRuns(SDL_Window* window);

// Whether the window is full screen as the screen shows it: as its window manager has it where one
// runs, as SDL has it elsewhere.
bool shownFullscreen(SDL_Window* window);

// Asks the window's manager to show it full screen, or not, as a pager would: for a window that SDL
// already has in the mode asked for, where SDL would do nothing.
void askManagerFullscreen(SDL_Window* window, bool on);

struct _XDisplay; // Xlib's Display

// The X window behind an SDL window, and the X connection SDL's video keeps for it until SDL_Quit.
struct XWindowRef {
    _XDisplay* display = nullptr;
    unsigned long window = 0;
};
XWindowRef xWindowOf(SDL_Window* window); // a null display on any other driver

// Call right before SDL_DestroyWindow: from then on SDL hands out every X event it reads, also those of
// a window it no longer knows, which it would otherwise drop. Empty on any other driver.
XWindowRef watchGoingWindow(SDL_Window* window);

// Call right after SDL_DestroyWindow: whether a close or Escape was sent to the window before it went,
// read from what SDL handed out. Ends the watch.
bool endSentToGoneWindow(const XWindowRef& gone);

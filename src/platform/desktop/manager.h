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

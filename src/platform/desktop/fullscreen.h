// Where the layer's windows are on the screen: full screen or in a window, as F11 last chose, for
// every window the layer shows; and where no window manager runs on the X server, the X window put
// where SDL has it.
#pragma once

struct SDL_Window;

// F11: the windows shown from now on go into a window if they were full screen, and the other way
// round. A window is 1280 x 720 at first (smaller where the display is), afterwards the size it last
// had.
void toggleFullscreen();

// Brings the window to the mode chosen and to its place, and shows its picture again when that
// changed it, fitted to the new size with its aspect kept.
void fitWindow(SDL_Window* window);

// Where the layer's windows are on the screen: full screen or in a window, as F11 last chose, for
// every window the layer shows; and where no window manager runs on the X server, the X window put
// where SDL has it.
#pragma once

struct SDL_Window;

// Makes a shown window that covers the display, of the given size when it leaves full screen. Where no
// window manager runs on the X server, SDL would wait a tenth of a second for one to make the window full
// screen: there the window is made at the display's place and size instead, and counts as full screen.
SDL_Window* makeFullScreenWindow(const char* title, int width, int height);

// F11: the windows shown from now on go into a window if `window` (null when there is none) is shown
// full screen, as the screen shows it, and the other way round. A window is 1280 x 720 at first, then
// the size it last had; with the window manager's frame, no larger than the display's usable area.
void toggleFullscreen(SDL_Window* window);

// Brings the window up to date before its frame ends, in three steps: into the mode chosen, once F11
// has chosen one (until then a window keeps the mode it was made with); its X window where SDL has
// it, where no window manager runs; and from a change of mode until the program draws again, the
// picture shown before it shown again, fitted to the window with its aspect kept, each time the
// window's size changes (under a window manager that may come a while later). True when what the
// window shows changed: the picture shown again, or moved with its X window.
bool settleWindow(SDL_Window* window);

void forgetPicture(); // the program drew a picture of its own: the one kept is let go
bool pictureKept();   // a picture shown before a change of mode is kept, not yet replaced by the program's

// Where the layer's windows are on the screen: where no window manager runs on the X server, the X
// window is put where SDL has it.
#pragma once

struct SDL_Window;

// Brings the window to its place and, when that moved it, shows its picture again; true when it did.
bool fitWindow(SDL_Window* window);

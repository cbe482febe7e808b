// The end of a displayed frame, the one place where the layer's frames end: on the desktop nothing
// waits for the display's vertical sync, so the frame ends at the next tick of the 60 Hz grid.
#pragma once

#include <cstdint>

struct SDL_Window;
struct Terminal;

// Puts the window in its place, waits for the next tick of the 60 Hz grid, handles SDL's pending
// events, then hands what was shown to the captures: the picture of `window`, the window shown (null
// when there is none), and `terminal`, the picker's terminal while it is up (else null).
void endFrame(SDL_Window* window, const Terminal* terminal);

// Carries out F11 when it was pressed since the last call, and follows a change of the window's size:
// the window shown changes between full screen and a window, and where that changed what it shows,
// its picture is shown again, fitted, as a frame of its own. A window exposed since the last call is
// sent its picture again as it is. Called by every full loop check.
void followWindowChanges();

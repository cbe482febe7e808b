// The frame boundary, the one place where the layer's frames end and where the loop check looks at
// them: on the desktop nothing waits for the display's vertical sync, so a frame ends at the next tick
// of the 60 Hz grid, and a window's changes are followed at the loop check.
#pragma once

#include <cstdint>

struct SDL_Window;
struct Terminal;

// Puts the window in its place, waits for the next tick of the 60 Hz grid, handles SDL's pending
// events, then hands what was shown to the captures: the picture of `window`, the window shown (null
// when there is none), and `terminal`, the picker's terminal while it is up (else null).
void endFrame(SDL_Window* window, const Terminal* terminal);

// The full loop check, where the clock has no quiet pass left or a stop signal came: false once the
// run is to end (a quit, a stop signal, the script's quit frame), after its exit capture. Otherwise it
// writes the captures of the frames that passed with nothing drawn, and follows the window's changes:
// F11 carried out when it was pressed since the last check, and a change of the window's size, where
// what it shows changed, shown again as a frame of its own; a window exposed since the last check is
// sent its picture again as it is.
bool loopCheck();

// Keeps the picture on the window shown where a listed frame or the exit capture may need it, with the
// clock at `frame`: before the program draws another, or before the window goes.
void keepShownPicture(std::int64_t frame);

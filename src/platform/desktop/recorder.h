// The recorder: what was shown at each vertical sync, as the automation settings ask for it. PNG
// captures of chosen frames and of the last picture at exit, and the picker console's text. It is
// handed what to record and calls nothing back.
#pragma once

#include <cstdint>

struct SDL_Surface;
struct TextConsole;

// Records the vertical sync of `frame`: `shown` is the window's picture (null without a window),
// `console` the picker's console while it is up (else null).
void recordFrame(std::int64_t frame, SDL_Surface* shown, const TextConsole* console);

// Writes exit.png of the last picture shown, if one was shown since the last exit capture, and says
// which listed frames the run ended before.
void recordExit();

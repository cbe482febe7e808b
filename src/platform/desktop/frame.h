// The end of a displayed frame, the one place where the layer's frames end.
#pragma once

#include <cstdint>

struct SDL_Window;
struct TextConsole;

// Puts the window in its place, waits for the next tick of the 60 Hz grid, handles SDL's pending
// events, then hands what was shown to the recorder: the picture of `window` (null when there is
// none), and `console`, the picker's console while it is up (else null).
void endFrame(SDL_Window* window, const TextConsole* console);

// Called at the end of every displayed frame with its frame number, after the recorder.
void desktopSetFrameHook(void (*hook)(std::int64_t frame));

// What the desktop layer's parts call of one another.
#pragma once

#include <cstdint>

struct SDL_Surface;
struct TextConsole;

// Loads the settings, installs the signal handlers and the exit capture; once, at the first use.
void layerStart();

void requestQuit(); // the window was closed or SDL was told to quit

// Handles SDL's pending events (quit, window close, controller hot-plug) where SDL video runs: at
// each refresh of the controller snapshot and at each vertical sync.
void pumpEvents();
void forgetController(); // before the layer shuts SDL down

// Waits for the next tick and records what is on screen there: the frame captures, the picture
// kept for the exit capture, the console text, the frame hook.
void vsyncShown(SDL_Surface* shown);
void writeExitCapture();
void consoleShown(std::int64_t frame); // records the console's text when it changed
const TextConsole* consoleShowing();   // the console, from consoleInit to gfxExit; else null

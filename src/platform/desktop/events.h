// SDL's events, pumped and each handed on: a quit (SDL's own, a window's close, Escape) and F11 are kept
// here for the loop check, a window's change of size or its exposure for windows, a game controller's
// coming and going for pads.
#pragma once

// Handles SDL's pending events where SDL's video runs: at a full scan whose pump is due, at a full loop
// check whose pump is due, at the end of each displayed frame, and around the picker window's close.
void pumpEvents();

bool quitRequested(); // the window was closed, Escape pressed or SDL told to quit
void requestQuit();   // as if the window had been closed
bool takeF11();       // F11 was pressed an odd number of times since the last call

// Player 1's controller on the desktop: the keyboard and the first game controller together, and
// SDL's events (quit, window close, controller hot-plug).
#pragma once

#include <cstdint>

// Handles SDL's pending events where SDL video runs: at a full scan whose pump is due, and at the end of
// each displayed frame.
void pumpEvents();
bool quitRequested();        // the window was closed, Escape pressed or SDL told to quit
void requestQuit();          // as if the window had been closed
bool takeFullscreenToggle(); // F11 was pressed an odd number of times since the last call
bool takeResize();           // a window changed its size since the last call
bool takeExposure();         // a window was exposed: its picture is to be sent again, since the last call
void forgetController();     // before the layer shuts SDL down
// Starts SDL's game controllers where SDL's video runs without them, once; called as a displayed frame
// ends, so that the picker's first picture does not wait for them.
void startControllers();

// A full scan of the controls, where the clock has no quiet scan left: the snapshot refreshed when the
// clock says it is due, from the script, the keyboard and the game controller.
void scanControls();
std::uint64_t buttonsDown(); // pressed at the latest snapshot and not at the one before
std::uint64_t buttonsHeld(); // pressed at the latest snapshot

// The buttons that a keyboard state (SDL's array, indexed by scancode) holds.
std::uint64_t keyboardButtons(const std::uint8_t* keyState);

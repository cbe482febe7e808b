// Player 1's controls on the desktop: the keyboard and the first game controller together, as the
// snapshot that the runtime's scans take.
#pragma once

#include <cstdint>

// A full scan of the controls, where the clock has no quiet scan left: the snapshot refreshed when the
// clock says it is due, from the script, the keyboard and the game controller, after SDL's events are
// pumped where that is due too.
void scanControls();
std::uint64_t buttonsDown(); // pressed at the latest snapshot and not at the one before
std::uint64_t buttonsHeld(); // pressed at the latest snapshot

// The buttons that a keyboard state (SDL's array, indexed by scancode) holds.
std::uint64_t keyboardButtons(const std::uint8_t* keyState);

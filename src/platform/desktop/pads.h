// The first game controller: opened as SDL announces it, let go as it goes, and its buttons and sticks
// as the console's bits.
#pragma once

#include <cstdint>

// Starts SDL's game controllers where SDL's video runs without them, once; called as a displayed frame
// ends, so that the picker's first picture does not wait for them. Pads connected already are announced
// by SDL as added, at the next pump.
void startControllers();
void controllerAdded(int deviceIndex);  // SDL announced a game controller
void controllerRemoved(int instanceId); // SDL announced that a joystick went
void forgetController();                // before the layer shuts SDL down
std::uint64_t controllerButtonsHeld();  // of the controller open, if one is

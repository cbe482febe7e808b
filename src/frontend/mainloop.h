// One pass of the main loop.
#pragma once

class Chip8;
struct SDL_Renderer;

// Reads the controller, feeds it to the keypad, executes exactly one instruction and, when the machine
// drew, presents the display and releases the keys. Returns false, having done nothing else, when the
// platform asks the program to stop or + is held.
bool mainLoopPass(Chip8& chip8, SDL_Renderer* renderer);

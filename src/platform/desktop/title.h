// The names the layer's windows show in a window manager's title bar: the program's own, and for the
// game's window the ROM's file name beside it.
#pragma once

struct SDL_Window;

inline constexpr const char* kProgramName = "chip8";

// The text the picker left for main: the chosen path, or its message.
void rememberRom(const char* text);
// Names a window that has none after the ROM remembered: main makes the game's window without a title.
void nameUntitledWindow(SDL_Window* window);

// The program's name: the first window's title, the end of the game window's, and the start of every
// line the program writes to standard error ("chip8: ...").
#pragma once

inline constexpr char kProgramName[] = "chip8";

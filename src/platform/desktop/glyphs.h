// The console's look: a monospace font's printable characters and a box for every other byte, each
// in a 16 x 16 cell, drawn white on black.
#pragma once

#include "console.h"

struct SDL_Surface;

// A strip of cells: the 95 printable characters from ' ' on, then the placeholder box. Null, after
// one line on standard error, when no usable font was found.
SDL_Surface* loadGlyphs();

void drawConsole(const TextConsole& console, SDL_Surface* glyphs, SDL_Surface* frame);

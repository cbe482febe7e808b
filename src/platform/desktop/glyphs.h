// The console's look: a monospace font's printable characters and a box for every other byte, each
// in a 16 x 16 cell, drawn white on black.
#pragma once

#include "console.h"

#include <string>

struct SDL_Surface;

// A strip of cells: the 95 printable characters from ' ' on, then the placeholder box. Null when no
// usable font was found, with the reason in error.
SDL_Surface* loadGlyphs(std::string& error);

void drawConsole(const TextConsole& console, SDL_Surface* glyphs, SDL_Surface* frame);

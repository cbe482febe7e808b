// The console's look: a monospace font's printable characters and a box for every other byte, each
// in a 16 x 16 cell, drawn white on black.
#pragma once

#include "console.h"

#include <array>
#include <string>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

// The 95 printable characters from ' ' on, then the placeholder box.
inline constexpr int kGlyphCells = '~' - ' ' + 2;

// A strip of cells, each character drawn there at its first use: the first picture needs only the few
// that it shows.
struct Glyphs {
    SDL_Surface* strip = nullptr;
    TTF_Font* font = nullptr;
    void* file = nullptr; // the font file's bytes, read whole, which the font is read from
    std::array<bool, kGlyphCells> drawn{};
};

// Finds the font and sizes it to the cell, with the placeholder box drawn. False when no usable font
// was found, with the reason in error.
bool loadGlyphs(Glyphs& glyphs, std::string& error);
void freeGlyphs(Glyphs& glyphs);

void drawConsole(const TextConsole& console, Glyphs& glyphs, SDL_Surface* frame);

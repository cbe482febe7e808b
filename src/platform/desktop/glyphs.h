// The terminal's look: a bitmap font's printable characters and a box for every other byte, each in a
// 16 x 16 cell, drawn white on black.
#pragma once

#include "platform/desktop/font_file.h"
#include "platform/desktop/terminal.h"

#include <string>

struct SDL_Surface;

// The printable characters from ' ' on, then the placeholder box.
inline constexpr int kGlyphCells = kPrintableCharacters + 1;

// A strip of cells, every glyph drawn there once, ready to be copied onto the terminal's cells. Its
// format is the window surface's own on X11 and on the dummy driver, so that a glyph goes into the
// window's surface, or into the framebuffer made in its format, by a plain copy.
struct Glyphs {
    SDL_Surface* strip = nullptr;
};

// Draws the font's glyphs into the strip, each scaled up by whole pixels as far as the cell allows on
// each axis and centred there, and the placeholder box. False, with the reason in error, when the
// strip cannot be made.
bool makeGlyphs(const TerminalFont& font, Glyphs& glyphs, std::string& error);
void freeGlyphs(Glyphs& glyphs);

void drawTerminal(const Terminal& terminal, const Glyphs& glyphs, SDL_Surface* framebuffer);

// What the picker draws with: the terminal's glyphs and the framebuffer they are drawn onto.
#pragma once

#include "common/screen.h"
#include "platform/desktop/font_file.h"
#include "platform/desktop/glyphs.h"
#include "platform/desktop/terminal.h"

#include <string>

struct SDL_Surface;

// The framebuffer is the console's screen, which its cells fill.
static_assert(kTerminalColumns * kCellPixels == kScreenWidth && kTerminalRows * kCellPixels == kScreenHeight);

// The terminal's glyphs and the framebuffer they are drawn onto, black at first, in the glyphs' format.
struct Canvas {
    Glyphs glyphs;
    SDL_Surface* framebuffer = nullptr;
};

// Makes both from the font. False, with the reason in error and nothing kept, when there is not the
// memory for them.
bool makeCanvas(const TerminalFont& font, Canvas& canvas, std::string& error);
void freeCanvas(Canvas& canvas);

// What the picker draws with: the terminal's glyphs, and the framebuffer they are drawn onto where the
// window is not the console screen's size.
#pragma once

#include "common/screen.h"
#include "platform/desktop/font_file.h"
#include "platform/desktop/glyphs.h"
#include "platform/desktop/terminal.h"

#include <string>

struct SDL_Surface;

// The terminal's cells fill the console's screen.
static_assert(kTerminalColumns * kTerminalCellPixels == kScreenWidth &&
              kTerminalRows * kTerminalCellPixels == kScreenHeight);

struct Canvas {
    Glyphs glyphs;
    SDL_Surface* framebuffer = nullptr; // the console's screen, in the glyphs' format; made on first need
};

// Makes the glyphs from the font. False, with the reason in error and nothing kept, when there is not
// the memory for them.
bool makeCanvas(const TerminalFont& font, Canvas& canvas, std::string& error);
// The framebuffer, made on first need; null, with SDL's error, when there is not the memory for it.
SDL_Surface* canvasFramebuffer(Canvas& canvas);
void freeCanvas(Canvas& canvas);

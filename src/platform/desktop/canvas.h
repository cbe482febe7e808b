// What the picker draws with, made on a thread of its own while SDL connects to the display.
#pragma once

#include "console.h"
#include "glyphs.h"

#include <string>

struct SDL_Surface;

// The framebuffer's size: the console's cells.
inline constexpr int kCanvasWidth = kConsoleColumns * kCellPixels;
inline constexpr int kCanvasHeight = kConsoleRows * kCellPixels;

// The console's glyphs and the framebuffer they are drawn onto, black at first.
struct Canvas {
    Glyphs glyphs;
    SDL_Surface* framebuffer = nullptr;
};

// Finding and reading the font is most of the picker's own start-up, and SDL's connection to the
// display is mostly a wait on the X server: made beside it, the canvas adds little before the first
// picture. Begins making it (here and now where no thread can be started); once until it is taken.
void beginCanvas();
// Waits for the canvas begun, making it here if none was. False, with the reason in error and
// nothing kept, when it could not be made.
bool takeCanvas(Canvas& canvas, std::string& error);
// Waits for a canvas begun and frees it: for a start that fails before the canvas is taken.
void dropCanvas();
void freeCanvas(Canvas& canvas);

// Captures of what was shown, as the automation settings ask for them: PNGs of the pictures shown at
// chosen frames and of the last picture at exit, and the picker terminal's text. It is handed what to
// capture and calls nothing back.
#pragma once

#include <cstdint>

struct SDL_Surface;
struct Terminal;

// The end of displayed frame `frame`: `picture` is the window's (null without a window),
// `terminal` the picker's terminal while it is up (else null). A listed frame's capture is the picture
// on screen during it, the last one whose frame ended at or before it: the frames before this one that
// are still to be written are written as the picture before it.
void captureFrame(std::int64_t frame, SDL_Surface* picture, const Terminal* terminal);

// Whether the picture shown last is to be kept now, with the clock in `frame` and no frame ended since:
// where a listed frame or the exit capture may show it, and it is not kept yet.
bool captureWantsShown(std::int64_t frame);

// Keeps the picture that `shown`, the window's surface, still holds, as captureWantsShown says, for the
// listed frames and the exit capture that show it: the window may change or go before they are
// written. Nothing for a null surface.
void captureKeepShown(std::int64_t frame, SDL_Surface* shown);

// The clock has come to `frame` with no frame ended: the listed frames up to it are written as the
// picture shown last, if there is one yet.
void captureFramesTo(std::int64_t frame);

// The exit capture, at the loop check that ends the run and at exit, taken once: writes exit.png of the
// last picture shown, if one was shown since the last exit capture, and says which listed frames the
// run ended before, once.
void captureExit();

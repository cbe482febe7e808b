// The screen presenter: the machine's 64 x 32 display as 16 x 16-pixel cells on a 1280 x 720 target.
#pragma once

#include <array>
#include <cstdint>

#include "common/screen.h"

struct SDL_Renderer;

// Redraws the whole picture from gfx (cells holding 1 lit, anything else background) and presents it;
// returns at the display's next refresh. On a display of another size than 1280 x 720 the picture is
// scaled to fit, aspect kept, centred, with background bars: cell by cell where cells land on whole
// pixels (a scale of a whole number of halves, such as 1.5 at 1920 x 1080), else as a whole through
// the scaling texture.
void presentScreen(SDL_Renderer* renderer, const std::array<std::uint8_t, 64 * 32>& gfx);

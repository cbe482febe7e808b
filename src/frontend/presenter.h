// The screen presenter: the machine's 64 x 32 display as 16 x 16-pixel cells on a 1280 x 720 target.
#pragma once

#include <array>
#include <cstdint>

struct SDL_Renderer;

inline constexpr int kScreenWidth = 1280;
inline constexpr int kScreenHeight = 720;

// Shows the 1280 x 720 picture on a display of another size: scaled to fit, aspect kept, centred, with
// background bars. On a 1280 x 720 display it changes nothing, so every pixel is exactly where
// presentScreen puts it.
void fitScreen(SDL_Renderer* renderer);

// Redraws the whole frame from gfx (cells holding 1 lit, anything else background) and presents it;
// returns at the display's next refresh.
void presentScreen(SDL_Renderer* renderer, const std::array<std::uint8_t, 64 * 32>& gfx);

// The presenter's picture as the tests look at it: its size, from the presenter's own header, where its
// cells lie in it, and its two colours. For targets that see the front end's headers.
#pragma once

#include <cstdint>

#include "frontend/presenter.h"

inline constexpr int kCellPixels = 16; // a cell's side in the picture
inline constexpr int kCellsLeft = 122; // the top-left corner of cell (0, 0) in the picture
inline constexpr int kCellsTop = 84;

inline constexpr std::uint32_t kBackgroundRgb = 0x28283C;
inline constexpr std::uint32_t kLitRgb = 0xFFFFC8;

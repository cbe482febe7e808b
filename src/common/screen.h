// The console's screen: the picture the front end draws for and the picker's console fills.
#pragma once

inline constexpr int kScreenWidth = 1280;
inline constexpr int kScreenHeight = 720;
// Its shape, 16:9, which a picture of it keeps wherever it is shown.
inline constexpr int kScreenShapeWidth = 16;
inline constexpr int kScreenShapeHeight = 9;
static_assert(kScreenWidth * kScreenShapeHeight == kScreenHeight * kScreenShapeWidth);

// How a picture of one shape is shown on a screen or window of another: as large as fits, its aspect
// kept, centred.
#pragma once

#include <cstdint>

// The largest rectangle of the shape width x height that fits the area, centred in it; empty, at the
// area's corner, for a shape without size. Rect is any rectangle of int fields x, y, w and h, such as
// SDL's.
template <typename Rect> Rect fitted(int width, int height, Rect area) {
    if (width <= 0 || height <= 0) {
        return Rect{area.x, area.y, 0, 0};
    }
    Rect r = area;
    if (std::int64_t{area.w} * height <= std::int64_t{area.h} * width) {
        r.h = static_cast<int>(std::int64_t{area.w} * height / width);
    } else {
        r.w = static_cast<int>(std::int64_t{area.h} * width / height);
    }
    r.x += (area.w - r.w) / 2;
    r.y += (area.h - r.h) / 2;
    return r;
}

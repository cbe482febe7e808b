// How a picture of one shape is shown on a screen or window of another: as large as fits, its aspect
// kept, centred.
#pragma once

#include <cstdint>

struct FittedRect {
    int x, y, w, h;
};

// The largest rectangle of the shape width x height that fits the area, centred in it; empty, at the
// area's corner, for a shape without size.
inline FittedRect fitted(int width, int height, FittedRect area) {
    if (width <= 0 || height <= 0) {
        return FittedRect{area.x, area.y, 0, 0};
    }
    FittedRect r = area;
    if (std::int64_t{area.w} * height <= std::int64_t{area.h} * width) {
        r.h = static_cast<int>(std::int64_t{area.w} * height / width);
    } else {
        r.w = static_cast<int>(std::int64_t{area.h} * width / height);
    }
    r.x += (area.w - r.w) / 2;
    r.y += (area.h - r.h) / 2;
    return r;
}

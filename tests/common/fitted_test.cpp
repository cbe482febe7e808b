/*
 * Calls fitted with a width, a height and an area, and compares the whole rectangle it returns
 * with a worked one. One table holds shapes with both sides above zero, up to extreme ratios and
 * INT_MAX; the other holds zero and negative sides, which all give the same empty rectangle. The
 * local Rect serves as both area and result.
 */
#include "common/fitted.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct Rect {
    int x, y, w, h;
    bool operator==(const Rect&) const = default;
};

// GoogleTest finds this through Rect's namespace, so it must stay beside Rect; without it a
// failure would print raw bytes.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << r.w << " x " << r.h << " at (" << r.x << ", " << r.y << ")";
}

// Size and offset both round down. For 7:3 in 100 x 100 the height is 300 / 7 = 42, and the 58
// left over put y at 29. For 1000:1 in 1280 x 720 the height is 1 and y is 719 / 2 = 359.
TEST(Fitted, LargestRectangleOfTheShapeCentredInTheArea) {
    const struct {
        const char* what;
        int width, height;
        Rect area, fits;
    } cases[] = {
        {"the same shape", 1280, 720, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        {"bars above and below", 1280, 720, {0, 0, 1024, 768}, {0, 96, 1024, 576}},
        {"bars left and right", 1280, 720, {0, 0, 3000, 1080}, {540, 0, 1920, 1080}},
        {"the area's own corner", 16, 9, {100, 50, 1600, 1000}, {100, 100, 1600, 900}},
        {"a square", 1, 1, {0, 0, 1280, 720}, {280, 0, 720, 720}},
        {"a shape of prime sides, rounded down", 7, 3, {0, 0, 100, 100}, {0, 29, 100, 42}},
        {"a line, wide", 1000, 1, {0, 0, 1280, 720}, {0, 359, 1280, 1}},
        {"a line too thin to show", 5000, 1, {0, 0, 1280, 720}, {0, 360, 1280, 0}},
        {"a line, tall", 1, 1000, {0, 0, 1280, 720}, {640, 0, 0, 720}},
        {"an area of one pixel", 16, 9, {3, 4, 1, 1}, {3, 4, 1, 0}},
        {"an area without size", 16, 9, {3, 4, 0, 0}, {3, 4, 0, 0}},
        {"an area without width", 16, 9, {3, 4, 0, 720}, {3, 364, 0, 0}},
        // Sides up to the largest int, whose products need 64 bits.
        {"a huge shape in a screen", INT_MAX, INT_MAX, {0, 0, 1280, 720}, {280, 0, 720, 720}},
        {"16:9, huge", 16, 9, {0, 0, INT_MAX, INT_MAX}, {0, 469762048, INT_MAX, 1207959551}},
        {"a huge wide shape", INT_MAX, 1, {0, 0, INT_MAX, INT_MAX}, {0, 1073741823, INT_MAX, 1}},
        {"a huge tall shape", 1, INT_MAX, {0, 0, 1280, 720}, {640, 0, 0, 720}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fitted(c.width, c.height, c.area), c.fits) << c.what;
    }
}

// A shape without size shows nothing: an empty rectangle at the area's corner, never a division by
// zero nor a negative size.
TEST(Fitted, AShapeWithoutSizeIsEmptyAtTheCorner) {
    // Two negative sides have a positive ratio, so the INT_MIN pair would pass a check of the
    // ratio alone.
    const struct {
        int width, height;
    } shapes[] = {{0, 0}, {0, 720}, {1280, 0}, {-16, 9}, {16, -9}, {INT_MIN, INT_MIN}};
    for (const auto& s : shapes) {
        // The corner is not the centre: an empty rectangle centred in this area would lie at (650,
        // 380).
        EXPECT_EQ(fitted(s.width, s.height, Rect{10, 20, 1280, 720}), (Rect{10, 20, 0, 0}))
            << s.width << " x " << s.height;
    }
}

} // namespace

// The presenter on a real window: run under a private X server (tests/with-xvfb.sh) whose screen size
// picks the suite, 1280 x 720 for exact pixels or a larger display for the scaled picture. On X11 what
// the screen shows is read back from the X server; on a driver without a screen, such as the dummy
// one, from the window's surface.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frontend/presenter.h"
#include "platform/api/runtime.h"
#include "support/picture.h"
#include "support/program_window.h"
#include "support/screen_geometry.h"
#include "support/xserver.h"

namespace {

using Display = std::array<std::uint8_t, 64 * 32>;

constexpr std::uint32_t kBackground = kBackgroundRgb;
constexpr std::uint32_t kLit = kLitRgb;

// The window and renderer that the program makes, after the platform layer has started, as the picker
// starts it. With no display (SDL's dummy video driver, whose screen has one fixed size),
// CHIP8_TEST_SCREEN=WIDTHxHEIGHT asks for a window of that size instead.
class Screen : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(appletMainLoop());
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        if (const char* size = std::getenv("CHIP8_TEST_SCREEN")) {
            int width = 0;
            int height = 0;
            ASSERT_EQ(std::sscanf(size, "%dx%d", &width, &height), 2) << size;
            screen = std::make_unique<ProgramWindow>(width, height);
        } else {
            screen = std::make_unique<ProgramWindow>();
        }
        ASSERT_NE(screen->renderer, nullptr) << SDL_GetError();
        renderer = screen->renderer;
    }
    void TearDown() override {
        screen.reset();
        SDL_Quit();
    }

    // What the screen shows after the last present: on X11 read back from the X server, elsewhere from
    // the window's surface.
    Picture shown() {
        if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
            return readScreen();
        }
        return surfacePicture(SDL_GetWindowSurface(screen->window));
    }

    std::uint32_t shownAt(int x, int y) { return shown().at(x, y); }

    std::unique_ptr<ProgramWindow> screen;
    SDL_Renderer* renderer = nullptr;
};

Display withCells(std::initializer_list<std::pair<int, int>> cells, std::uint8_t value = 1) {
    Display gfx{};
    for (auto [x, y] : cells) {
        gfx[static_cast<std::size_t>(y * 64 + x)] = value;
    }
    return gfx;
}

Display allLit() {
    Display gfx{};
    gfx.fill(1);
    return gfx;
}

// What a display must show when its size is a whole number of halves of 1280 x 720: the picture
// scaled by that many halves and centred, the margins and bars in the background colour.
Picture expectedFrame(const Display& gfx, int width, int height) {
    const int halves = std::min(2 * width / kScreenWidth, 2 * height / kScreenHeight);
    const int left = (width - kScreenWidth * halves / 2) / 2;
    const int top = (height - kScreenHeight * halves / 2) / 2;
    const int cell = kCellPixels * halves / 2;
    Picture picture{width, height,
                    std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), kBackground)};
    for (int cy = 0; cy < 32; ++cy) {
        for (int cx = 0; cx < 64; ++cx) {
            if (gfx[static_cast<std::size_t>(cy * 64 + cx)] != 1) {
                continue;
            }
            const int x0 = left + (kCellsLeft + kCellPixels * cx) * halves / 2;
            const int y0 = top + (kCellsTop + kCellPixels * cy) * halves / 2;
            for (int y = y0; y < y0 + cell; ++y) {
                for (int x = x0; x < x0 + cell; ++x) {
                    picture.pixels[static_cast<std::size_t>(y * width + x)] = kLit;
                }
            }
        }
    }
    return picture;
}

Display checkerboard() {
    Display gfx{};
    for (std::size_t i = 0; i < gfx.size(); ++i) {
        gfx[i] = (i / 64 + i % 64) % 2 == 0 ? 1 : 0;
    }
    return gfx;
}

using PresenterExactPixels = Screen;

TEST_F(PresenterExactPixels, TargetIsTheWholeScreen) {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
}

TEST_F(PresenterExactPixels, FirstAndLastCellSitAtTheirCorners) {
    presentScreen(renderer, withCells({{0, 0}, {63, 31}}));
    // Cell (0, 0) covers (122, 84) to (137, 99); cell (63, 31) covers (1130, 580) to (1145, 595).
    EXPECT_EQ(shownAt(122, 84), kLit);
    EXPECT_EQ(shownAt(137, 99), kLit);
    EXPECT_EQ(shownAt(121, 84), kBackground);
    EXPECT_EQ(shownAt(122, 83), kBackground);
    EXPECT_EQ(shownAt(138, 99), kBackground);
    EXPECT_EQ(shownAt(1130, 580), kLit);
    EXPECT_EQ(shownAt(1145, 595), kLit);
    EXPECT_EQ(shownAt(1129, 595), kBackground);
    EXPECT_EQ(shownAt(1146, 595), kBackground);
    EXPECT_EQ(shownAt(1145, 596), kBackground);
}

TEST_F(PresenterExactPixels, AllLitIsOneBlockWithBackgroundAround) {
    presentScreen(renderer, allLit());
    EXPECT_EQ(shownAt(122, 84), kLit);
    EXPECT_EQ(shownAt(1145, 595), kLit);
    EXPECT_EQ(shownAt(121, 300), kBackground);
    EXPECT_EQ(shownAt(1146, 300), kBackground);
    EXPECT_EQ(shownAt(600, 83), kBackground);
    EXPECT_EQ(shownAt(600, 596), kBackground);
}

// Whole frames, pixel for pixel, for a few displays; each present starts from a full clear, so a frame
// never keeps anything of the one before.
TEST_F(PresenterExactPixels, WholeFramesMatch) {
    const Display frames[] = {
        Display{},                       // all dark
        allLit(),                        //
        withCells({{5, 7}}, 2),          // a cell holding 2 is background
        withCells({{0, 0}, {63, 31}}),   //
        withCells({{31, 15}, {32, 16}}), //
        checkerboard(),
    };
    for (const Display& gfx : frames) {
        presentScreen(renderer, gfx);
        const Picture picture = shown();
        ASSERT_EQ(picture.pixels, expectedFrame(gfx, picture.width, picture.height).pixels);
    }
}

// Presents go to the window's own framebuffer: where SDL would put them through a hidden OpenGL
// texture, a machine without a GPU draws every frame a second time in Mesa's software rasteriser.
TEST_F(PresenterExactPixels, PresentsLoadNoOpenGl) {
    presentScreen(renderer, checkerboard());
    std::ifstream maps("/proc/self/maps");
    std::string openGl;
    for (std::string line; std::getline(maps, line);) {
        if (line.find("libGL") != std::string::npos || line.find("libEGL") != std::string::npos) {
            openGl += line + "\n";
        }
    }
    EXPECT_EQ(openGl, "");
}

using PresenterScaled = Screen;

// A 2560 x 1600 display: the picture is doubled and centred between two 80-pixel bars.
TEST_F(PresenterScaled, KeepsTheAspectOnALargerDisplay) {
    const Display gfx = withCells({{0, 0}, {63, 31}, {10, 20}});
    presentScreen(renderer, gfx);
    const Picture picture = shown();
    ASSERT_EQ(picture.width, 2560);
    ASSERT_EQ(picture.height, 1600);
    EXPECT_EQ(picture.pixels, expectedFrame(gfx, picture.width, picture.height).pixels);
    EXPECT_EQ(shownAt(244, 248), kLit);
    EXPECT_EQ(shownAt(243, 248), kBackground);
    EXPECT_EQ(shownAt(2291, 1271), kLit);
    EXPECT_EQ(shownAt(2292, 1271), kBackground);
}

using PresenterConsoleSize = Screen;

// The console's 1920 x 1080: a scale of exactly 1.5, so every cell is a 24 x 24 square at whole pixels,
// cell (x, y) at (183 + 24x, 126 + 24y), with no seam and no cell a pixel larger than another.
TEST_F(PresenterConsoleSize, EveryCellIsTwentyFourPixelsSquare) {
    for (const Display& gfx : {checkerboard(), allLit()}) {
        presentScreen(renderer, gfx);
        const Picture picture = shown();
        ASSERT_EQ(picture.width, 1920);
        ASSERT_EQ(picture.height, 1080);
        for (int cy = 0; cy < 32; ++cy) {
            for (int cx = 0; cx < 64; ++cx) {
                const std::uint32_t want =
                    gfx[static_cast<std::size_t>(cy * 64 + cx)] == 1 ? kLit : kBackground;
                int wrong = 0;
                for (int y = 126 + 24 * cy; y < 150 + 24 * cy; ++y) {
                    for (int x = 183 + 24 * cx; x < 207 + 24 * cx; ++x) {
                        wrong += picture.at(x, y) != want;
                    }
                }
                ASSERT_EQ(wrong, 0) << "cell (" << cx << ", " << cy << ")";
            }
        }
        EXPECT_EQ(picture.pixels, expectedFrame(gfx, picture.width, picture.height).pixels);
    }
}

using PresenterScaledDown = Screen;

// A 1024 x 768 display scales by 0.8, so a cell covers 12.8 pixels: the all-lit block must still be
// one solid block (scaled one by one, the cells would round apart and leave seams), between bars of
// background 96 pixels high.
TEST_F(PresenterScaledDown, ShowsNoSeamsAtAFractionalScale) {
    presentScreen(renderer, allLit());
    const Picture picture = shown();
    ASSERT_EQ(picture.width, 1024);
    ASSERT_EQ(picture.height, 768);
    // The block covers (97.6, 163.2) to (916.8, 572.8); one pixel in from each edge is certain.
    int unlit = 0;
    for (int y = 165; y <= 571; ++y) {
        for (int x = 99; x <= 915; ++x) {
            unlit += picture.at(x, y) != kLit;
        }
    }
    EXPECT_EQ(unlit, 0);
    EXPECT_EQ(shownAt(96, 300), kBackground);
    EXPECT_EQ(shownAt(918, 300), kBackground);
    EXPECT_EQ(shownAt(500, 10), kBackground);
    EXPECT_EQ(shownAt(500, 760), kBackground);
}

// The renderer made anew for the same window, as a program may do, presents the same picture: nothing
// the presenter made for the first renderer outlives it.
TEST_F(PresenterScaledDown, ANewRendererForTheWindowPresentsTheSame) {
    const Display gfx = checkerboard();
    presentScreen(renderer, gfx);
    const Picture first = shown();
    SDL_DestroyRenderer(screen->renderer);
    screen->renderer = SDL_CreateRenderer(screen->window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(screen->renderer, nullptr) << SDL_GetError();
    presentScreen(screen->renderer, gfx);
    EXPECT_EQ(shown().pixels, first.pixels);
}

} // namespace

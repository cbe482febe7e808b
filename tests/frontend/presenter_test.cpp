// The presenter on a real window: run under a private X server (tests/with-xvfb.sh) whose screen size
// picks the suite, 1280 x 720 for exact pixels or a larger display for the scaled picture. On X11 what
// the screen shows is read back from the X server; on a driver without a screen, such as the dummy
// one, from the window's surface.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "presenter.h"
#include "runtime.h"
#include "xserver.h"

namespace {

using Display = std::array<std::uint8_t, 64 * 32>;

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

constexpr Rgb kBackground{40, 40, 60};
constexpr Rgb kLit{255, 255, 200};

void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "(" << +c.r << ", " << +c.g << ", " << +c.b << ")";
}

// A full-screen window and software renderer, set up as the program sets them up: after the platform
// layer has started, as the picker starts it. With no display (SDL's dummy video driver, whose screen
// has one fixed size), CHIP8_TEST_SCREEN=WIDTHxHEIGHT asks for a window of that size instead.
class Screen : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(appletMainLoop());
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        int width = 0;
        int height = 0;
        Uint32 flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (const char* size = std::getenv("CHIP8_TEST_SCREEN")) {
            ASSERT_EQ(std::sscanf(size, "%dx%d", &width, &height), 2) << size;
            flags = 0;
        }
        window =
            SDL_CreateWindow(nullptr, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (renderer != nullptr) {
            SDL_DestroyRenderer(renderer);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
    }

    // What the screen shows after the last present, row by row.
    std::vector<Rgb> shown(int& width, int& height) {
        if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
            const ScreenPicture screen = readScreen();
            width = screen.width;
            height = screen.height;
            std::vector<Rgb> pixels;
            pixels.reserve(screen.pixels.size());
            for (const std::uint32_t p : screen.pixels) {
                pixels.push_back({static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                  static_cast<std::uint8_t>(p)});
            }
            return pixels;
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        width = surface->w;
        height = surface->h;
        std::vector<Rgb> pixels;
        pixels.reserve(static_cast<std::size_t>(width * height));
        SDL_LockSurface(surface);
        for (int y = 0; y < height; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
            for (int x = 0; x < width; ++x) {
                std::uint32_t value = 0;
                SDL_memcpy(&value, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
                Rgb c{};
                SDL_GetRGB(value, surface->format, &c.r, &c.g, &c.b);
                pixels.push_back(c);
            }
        }
        SDL_UnlockSurface(surface);
        return pixels;
    }

    Rgb shownAt(int x, int y) {
        int width = 0;
        int height = 0;
        return shown(width, height)[static_cast<std::size_t>(y * width + x)];
    }

    SDL_Window* window = nullptr;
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
std::vector<Rgb> expectedFrame(const Display& gfx, int width, int height) {
    const int halves = std::min(2 * width / kScreenWidth, 2 * height / kScreenHeight);
    const int left = (width - kScreenWidth * halves / 2) / 2;
    const int top = (height - kScreenHeight * halves / 2) / 2;
    const int cell = 16 * halves / 2;
    std::vector<Rgb> pixels(static_cast<std::size_t>(width * height), kBackground);
    for (int cy = 0; cy < 32; ++cy) {
        for (int cx = 0; cx < 64; ++cx) {
            if (gfx[static_cast<std::size_t>(cy * 64 + cx)] != 1) {
                continue;
            }
            const int x0 = left + (122 + 16 * cx) * halves / 2;
            const int y0 = top + (84 + 16 * cy) * halves / 2;
            for (int y = y0; y < y0 + cell; ++y) {
                for (int x = x0; x < x0 + cell; ++x) {
                    pixels[static_cast<std::size_t>(y * width + x)] = kLit;
                }
            }
        }
    }
    return pixels;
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
        int width = 0;
        int height = 0;
        const std::vector<Rgb> pixels = shown(width, height);
        ASSERT_EQ(pixels, expectedFrame(gfx, width, height));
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
    int width = 0;
    int height = 0;
    const std::vector<Rgb> pixels = shown(width, height);
    ASSERT_EQ(width, 2560);
    ASSERT_EQ(height, 1600);
    EXPECT_EQ(pixels, expectedFrame(gfx, width, height));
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
        int width = 0;
        int height = 0;
        const std::vector<Rgb> pixels = shown(width, height);
        ASSERT_EQ(width, 1920);
        ASSERT_EQ(height, 1080);
        for (int cy = 0; cy < 32; ++cy) {
            for (int cx = 0; cx < 64; ++cx) {
                const Rgb want = gfx[static_cast<std::size_t>(cy * 64 + cx)] == 1 ? kLit : kBackground;
                int wrong = 0;
                for (int y = 126 + 24 * cy; y < 150 + 24 * cy; ++y) {
                    for (int x = 183 + 24 * cx; x < 207 + 24 * cx; ++x) {
                        wrong += pixels[static_cast<std::size_t>(y * width + x)] != want;
                    }
                }
                ASSERT_EQ(wrong, 0) << "cell (" << cx << ", " << cy << ")";
            }
        }
        EXPECT_EQ(pixels, expectedFrame(gfx, width, height));
    }
}

using PresenterScaledDown = Screen;

// A 1024 x 768 display scales by 0.8, so a cell covers 12.8 pixels: the all-lit block must still be
// one solid block (scaled one by one, the cells would round apart and leave seams), between bars of
// background 96 pixels high.
TEST_F(PresenterScaledDown, ShowsNoSeamsAtAFractionalScale) {
    presentScreen(renderer, allLit());
    int width = 0;
    int height = 0;
    const std::vector<Rgb> pixels = shown(width, height);
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(height, 768);
    // The block covers (97.6, 163.2) to (916.8, 572.8); one pixel in from each edge is certain.
    int unlit = 0;
    for (int y = 165; y <= 571; ++y) {
        for (int x = 99; x <= 915; ++x) {
            unlit += pixels[static_cast<std::size_t>(y * width + x)] != kLit;
        }
    }
    EXPECT_EQ(unlit, 0);
    EXPECT_EQ(shownAt(96, 300), kBackground);
    EXPECT_EQ(shownAt(918, 300), kBackground);
    EXPECT_EQ(shownAt(500, 10), kBackground);
    EXPECT_EQ(shownAt(500, 760), kBackground);
}

} // namespace

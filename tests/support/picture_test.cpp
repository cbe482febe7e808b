// The tests' picture reader: a PNG read back as written, and a file that is missing or cut short read as
// no picture, whose every place fails the test that reads it instead of reading past the pixels.
#include "support/picture.h"
#include "support/test_support.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(Picture, APngIsReadAsWrittenAndNoPlaceOutsideIt) {
    const TempFolder folder("picture");
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, 0x102030);
    const SDL_Rect corner{2, 1, 1, 1};
    SDL_FillRect(surface, &corner, 0xff0000);
    ASSERT_EQ(IMG_SavePNG(surface, (folder / "whole.png").c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);

    const Picture whole = loadPicture(folder / "whole.png");
    ASSERT_EQ(whole.width, 3);
    ASSERT_EQ(whole.height, 2);
    EXPECT_EQ(whole.at(0, 0), 0x102030U);
    EXPECT_EQ(whole.at(2, 1), 0xff0000U);
    for (const auto& [x, y] : {std::pair{3, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
        std::uint32_t pixel = 0;
        EXPECT_NONFATAL_FAILURE(pixel = whole.at(x, y), "is outside the 3 x 2 picture");
        EXPECT_EQ(pixel, Picture::kOutside);
    }

    const std::string bytes = readFile(folder / "whole.png");
    std::ofstream(folder / "short.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    for (const char* name : {"short.png", "missing.png"}) {
        const Picture none = loadPicture(folder / name);
        EXPECT_EQ(none.width, 0) << name;
        EXPECT_NONFATAL_FAILURE(none.at(0, 0), "is outside the 0 x 0 picture");
    }
}

} // namespace

// Pictures as the tests read them, whatever holds them: a PNG file, an SDL surface, the X server's
// screen (xserver.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

struct SDL_Surface;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB, row by row

    // No pixel is this: what at() gives for a place outside the picture.
    static constexpr std::uint32_t kOutside = 0xFF000000;

    // The pixel at (x, y). A place outside the picture, as every place is in one that could not be read
    // or is smaller than the test expects, fails the test's expectation and gives kOutside.
    std::uint32_t at(int x, int y) const;
    bool operator==(const Picture&) const = default;
};

// The surface's pixels, converted once; 0 x 0 for no surface.
Picture surfacePicture(SDL_Surface* surface);

// The PNG file's pixels; 0 x 0 when it cannot be read (yet). Not in the build for the console's CPU,
// which has no SDL_image.
Picture loadPicture(const std::filesystem::path& path);

#include "support/picture.h"

#include <gtest/gtest.h>

#include <SDL.h>

std::uint32_t Picture::at(int x, int y) const {
    if (x < 0 || x >= width || y < 0 || y >= height ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        ADD_FAILURE() << "the pixel (" << x << ", " << y << ") is outside the " << width << " x " << height
                      << " picture";
        return kOutside;
    }
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
}

Picture surfacePicture(SDL_Surface* surface) {
    Picture picture;
    SDL_Surface* rgb =
        surface != nullptr ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0) : nullptr;
    if (rgb == nullptr) {
        return picture;
    }
    picture.width = rgb->w;
    picture.height = rgb->h;
    picture.pixels.reserve(static_cast<std::size_t>(rgb->w) * static_cast<std::size_t>(rgb->h));
    for (int y = 0; y < rgb->h; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(rgb->pixels) + y * rgb->pitch);
        for (int x = 0; x < rgb->w; ++x) {
            picture.pixels.push_back(row[x] & 0xFFFFFF);
        }
    }
    SDL_FreeSurface(rgb);
    return picture;
}

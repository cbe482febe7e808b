/*
 * Loads through SDL_image; a failed load gives a null surface, which surfacePicture turns into 0 x
 * 0.
 */
#include "support/picture.h"

#include <SDL.h>
#include <SDL_image.h>

Picture loadPicture(const std::filesystem::path& path) {
    SDL_Surface* png = path.empty() ? nullptr : IMG_Load(path.c_str());
    const Picture picture = surfacePicture(png);
    SDL_FreeSurface(png);
    return picture;
}

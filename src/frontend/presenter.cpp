#include "frontend/presenter.h"

#include <SDL.h>

#include <cstdint>

#include "common/fitted.h"
#include "platform/api/runtime.h"

namespace {

constexpr int kCellSize = 16;
// The picture's top-left corner. Deliberately not the centred (128, 104).
constexpr int kOriginX = 122;
constexpr int kOriginY = 84;
// Every position and size in the 1280 x 720 picture is even, so at a scale of a whole number of
// halves (1.5 on a 1920 x 1080 display, 2 on 2560 x 1440) every cell lands on whole pixels.
static_assert(kOriginX % 2 == 0 && kOriginY % 2 == 0 && kCellSize % 2 == 0 && kScreenWidth % 2 == 0 &&
              kScreenHeight % 2 == 0);

bool onWholePixels(const SDL_Rect& picture) {
    return picture.w % (kScreenWidth / 2) == 0 &&
           std::int64_t{picture.h} * kScreenWidth == std::int64_t{picture.w} * kScreenHeight;
}

// Where the 1280 x 720 picture goes on the renderer's output.
SDL_Rect outputPicture(SDL_Renderer* renderer) {
    int width = kScreenWidth;
    int height = kScreenHeight;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    return fitted(kScreenWidth, kScreenHeight, SDL_Rect{0, 0, width, height});
}

void setBackgroundColour(SDL_Renderer* renderer) {
    SDL_SetRenderDrawColor(renderer, 40, 40, 60, 255);
}

// SDL's fill on x86 writes rows of 64 bytes or more past the cache, which for rows as short as a cell's
// costs about ten times as much: a cell wider than 16 pixels is filled in strips of at most 15.
constexpr int kWidestFill = 16;
constexpr int kWidestStrip = 15;

// Clears the target to the background and fills the lit cells of the picture placed at `picture`.
// The edges of cell i lie at its scaled offset, rounded down, so neighbouring cells share their edges;
// at a scale of whole halves they are exact and every cell has the same size.
void drawCells(SDL_Renderer* renderer, const std::array<std::uint8_t, 64 * 32>& gfx,
               const SDL_Rect& picture) {
    std::array<int, 65> columns{};
    std::array<int, 33> rows{};
    for (int i = 0; i <= 64; ++i) {
        columns[static_cast<std::size_t>(i)] =
            picture.x + (kOriginX + kCellSize * i) * picture.w / kScreenWidth;
    }
    for (int i = 0; i <= 32; ++i) {
        rows[static_cast<std::size_t>(i)] =
            picture.y + (kOriginY + kCellSize * i) * picture.h / kScreenHeight;
    }
    const int cellWidth = columns[1] - columns[0];
    const int strips = cellWidth <= kWidestFill ? 1 : (cellWidth + kWidestStrip - 1) / kWidestStrip;

    setBackgroundColour(renderer);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, 255, 255, 200, 255);
    SDL_Rect destRect{0, 0, kCellSize, kCellSize};
    for (std::size_t y = 0; y < 32; ++y) {
        destRect.y = rows[y];
        destRect.h = rows[y + 1] - rows[y];
        for (std::size_t x = 0; x < 64; ++x) {
            if (gfx[y * 64 + x] != 1) {
                continue;
            }
            const int left = columns[x];
            const int width = columns[x + 1] - left;
            for (int strip = 0; strip < strips; ++strip) {
                destRect.x = left + width * strip / strips;
                destRect.w = left + width * (strip + 1) / strips - destRect.x;
                SDL_RenderFillRect(renderer, &destRect);
            }
        }
    }
}

} // namespace

void presentScreen(SDL_Renderer* renderer, const std::array<std::uint8_t, 64 * 32>& gfx) {
    const SDL_Rect picture = outputPicture(renderer);
    // Made for this present alone: a texture kept from one present to the next would be the renderer's,
    // destroyed with it, and unseen by the presenter, which may be handed another renderer. Making it
    // costs little beside the scaling.
    SDL_Texture* scaling = onWholePixels(picture)
                               ? nullptr
                               : SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                   SDL_TEXTUREACCESS_TARGET, kScreenWidth, kScreenHeight);
    if (scaling == nullptr) {
        drawCells(renderer, gfx, picture);
    } else {
        // Drawn at its own size, then scaled as a whole: cells scaled one by one to a fraction of a
        // pixel would come out one pixel apart in size.
        SDL_SetRenderTarget(renderer, scaling);
        drawCells(renderer, gfx, SDL_Rect{0, 0, kScreenWidth, kScreenHeight});
        SDL_SetRenderTarget(renderer, nullptr);
        setBackgroundColour(renderer);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, scaling, nullptr, &picture);
    }
    SDL_RenderPresent(renderer);
    if (scaling != nullptr) {
        SDL_DestroyTexture(scaling);
    }
    afterPresent(renderer);
}

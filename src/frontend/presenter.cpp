#include "presenter.h"

#include <SDL.h>

#include "runtime.h"

namespace {

constexpr int kCellSize = 16;
// The picture's top-left corner. Deliberately not the centred (128, 104).
constexpr int kOriginX = 122;
constexpr int kOriginY = 84;

} // namespace

void fitScreen(SDL_Renderer* renderer) {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    if (width != kScreenWidth || height != kScreenHeight) {
        SDL_RenderSetLogicalSize(renderer, kScreenWidth, kScreenHeight);
    }
}

void presentScreen(SDL_Renderer* renderer, const std::array<std::uint8_t, 64 * 32>& gfx) {
    SDL_SetRenderDrawColor(renderer, 40, 40, 60, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, 255, 255, 200, 255);

    SDL_Rect destRect{0, 0, kCellSize, kCellSize};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (gfx[static_cast<std::size_t>(y * 64 + x)] == 1) {
                destRect.x = kOriginX + kCellSize * x;
                destRect.y = kOriginY + kCellSize * y;
                SDL_RenderFillRect(renderer, &destRect);
            }
        }
    }

    SDL_RenderPresent(renderer);
    afterPresent(renderer);
}

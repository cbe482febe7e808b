#include "presenter.h"

#include <SDL.h>

#include "runtime.h"

namespace {

constexpr int kCellSize = 16;
// The picture's top-left corner. Deliberately not the centred (128, 104).
constexpr int kOriginX = 122;
constexpr int kOriginY = 84;

// The window keeps the frame's texture that fitScreen made for it, if any.
constexpr const char* kFrameTexture = "frame texture";

SDL_Texture* frameTexture(SDL_Renderer* renderer) {
    return static_cast<SDL_Texture*>(SDL_GetWindowData(SDL_RenderGetWindow(renderer), kFrameTexture));
}

void setBackgroundColour(SDL_Renderer* renderer) {
    SDL_SetRenderDrawColor(renderer, 40, 40, 60, 255);
}

// Shows what was drawn: the frame's texture scaled into the window, with background bars around it.
// The window is the target again afterwards, and until the next frame: SDL leaks a little when a
// renderer is destroyed while a texture is its target.
void showFrameTexture(SDL_Renderer* renderer, SDL_Texture* frame) {
    SDL_SetRenderTarget(renderer, nullptr);
    setBackgroundColour(renderer);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, frame, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

} // namespace

// On a display of another size the frame is drawn at its own 1280 x 720 into a texture that the present
// scales to fit as a whole: cell rectangles scaled one by one would round apart and leave seams.
void fitScreen(SDL_Renderer* renderer) {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    if (width == kScreenWidth && height == kScreenHeight) {
        return;
    }
    SDL_RenderSetLogicalSize(renderer, kScreenWidth, kScreenHeight);
    // Owned by the renderer, which destroys it with itself. Without it, the rectangles are scaled.
    SDL_Texture* frame = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                           kScreenWidth, kScreenHeight);
    SDL_SetWindowData(SDL_RenderGetWindow(renderer), kFrameTexture, frame);
}

void presentScreen(SDL_Renderer* renderer, const std::array<std::uint8_t, 64 * 32>& gfx) {
    SDL_Texture* frame = frameTexture(renderer);
    if (frame != nullptr) {
        SDL_SetRenderTarget(renderer, frame);
    }
    setBackgroundColour(renderer);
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

    if (frame != nullptr) {
        showFrameTexture(renderer, frame);
    } else {
        SDL_RenderPresent(renderer);
    }
    afterPresent(renderer);
}

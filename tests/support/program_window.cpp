#include "support/program_window.h"

#include <SDL.h>

namespace {

SDL_DisplayMode desktop() {
    SDL_DisplayMode mode{};
    SDL_GetDesktopDisplayMode(0, &mode);
    return mode;
}

} // namespace

ProgramWindow::ProgramWindow()
    : ProgramWindow(desktop().w, desktop().h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_RESIZABLE) {}

ProgramWindow::ProgramWindow(int width, int height) : ProgramWindow(width, height, 0) {}

ProgramWindow::ProgramWindow(int width, int height, std::uint32_t flags)
    : window(
          SDL_CreateWindow(nullptr, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags)) {
    renderer = window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
}

ProgramWindow::~ProgramWindow() {
    // Either may be null after a failed construction.
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
    }
}

/*
 * Both public constructors hand over to the private one, with full-screen or no flags; if the
 * window fails, no renderer is tried and both stay null.
 */
#include "support/program_window.h"

#include <SDL.h>

ProgramWindow::ProgramWindow() : ProgramWindow(0, 0, SDL_WINDOW_FULLSCREEN_DESKTOP) {}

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

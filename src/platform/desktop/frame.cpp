#include "frame.h"

#include "clock.h"
#include "controller.h"
#include "fullscreen.h"
#include "recorder.h"
#include "runtime.h"

#include <SDL.h>

namespace {

void (*g_frameHook)(std::int64_t) = nullptr;

} // namespace

void endFrame(SDL_Window* window, const TextConsole* console) {
    SDL_Surface* shown = nullptr;
    if (window != nullptr) {
        fitWindow(window);
        shown = SDL_GetWindowSurface(window);
    }
    const std::int64_t frame = clockNextTick();
    pumpEvents();
    recordFrame(frame, shown, console);
    if (g_frameHook != nullptr) {
        g_frameHook(frame);
    }
}

void desktopSetFrameHook(void (*hook)(std::int64_t frame)) {
    g_frameHook = hook;
}

// SDL's present on the desktop does not wait for the display, so the frame ends here.
void afterPresent(SDL_Renderer* renderer) {
    endFrame(renderer != nullptr ? SDL_RenderGetWindow(renderer) : nullptr, nullptr);
}

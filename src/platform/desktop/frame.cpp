#include "frame.h"

#include "clock.h"
#include "controller.h"
#include "recorder.h"
#include "runtime.h"

#include <SDL.h>

namespace {

void (*g_frameHook)(std::int64_t) = nullptr;

} // namespace

void endFrame(SDL_Surface* shown, const TextConsole* console) {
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
    SDL_Window* window = renderer != nullptr ? SDL_RenderGetWindow(renderer) : nullptr;
    endFrame(window != nullptr ? SDL_GetWindowSurface(window) : nullptr, nullptr);
}

#include "vsync.h"

#include "capture.h"
#include "clock.h"
#include "controller.h"
#include "fullscreen.h"
#include "testing.h"

#include <SDL.h>

namespace {

void (*g_frameHook)(std::int64_t) = nullptr;
std::uint32_t g_lastWindow = 0; // the ID of the window whose frame ended last

} // namespace

void endFrame(SDL_Window* window, const TextConsole* console) {
    SDL_Surface* shown = nullptr;
    if (window != nullptr) {
        g_lastWindow = SDL_GetWindowID(window);
        settleWindow(window);
        shown = SDL_GetWindowSurface(window);
    }
    startControllers(); // in what would be the wait for the tick
    const std::int64_t frame = clockNextTick();
    pumpEvents();
    captureFrame(frame, shown, console);
    if (g_frameHook != nullptr) {
        g_frameHook(frame);
    }
}

void followWindowChanges() {
    const bool toggled = takeFullscreenToggle();
    const bool resized = takeResize();
    const bool exposed = takeExposure();
    if (!toggled && !resized && !exposed) {
        return;
    }
    // Looked up by its ID: the window may be gone, and SDL with it.
    SDL_Window* window =
        g_lastWindow != 0 && SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetWindowFromID(g_lastWindow) : nullptr;
    if (toggled) {
        toggleFullscreen(window);
    }
    if (window != nullptr && settleWindow(window)) {
        endFrame(window, nullptr);
    } else if (window != nullptr && exposed) {
        // Uncovered: what the window's surface holds is what was last shown, the picker's picture or
        // the game's last present, which may be long ago.
        SDL_UpdateWindowSurface(window);
    }
}

void desktopSetFrameHook(void (*hook)(std::int64_t frame)) {
    g_frameHook = hook;
}

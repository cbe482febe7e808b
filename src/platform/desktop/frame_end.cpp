#include "platform/desktop/frame_end.h"

#include "platform/desktop/capture.h"
#include "platform/desktop/clock.h"
#include "platform/desktop/controller.h"
#include "platform/desktop/testing.h"
#include "platform/desktop/windows.h"

#include <SDL.h>

namespace {

void (*g_frameHook)(std::int64_t) = nullptr;

} // namespace

void endFrame(SDL_Window* window, const Terminal* terminal) {
    SDL_Surface* shown = nullptr;
    if (window != nullptr) {
        settleWindow(window);
        shown = SDL_GetWindowSurface(window);
    }
    startControllers(); // in what would be the wait for the tick
    const std::int64_t frame = clockNextTick();
    pumpEvents();
    captureFrame(frame, shown, terminal);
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
    if (toggled) {
        chooseOtherMode();
    }
    SDL_Window* window = shownWindow();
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

// The program: pick a ROM, start SDL, load the ROM and run it one instruction per pass until + is held.
#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "common/exit_status.h"
#include "core/chip8.h"
#include "frontend/mainloop.h"
#include "frontend/picker.h"
#include "frontend/presenter.h"

namespace {

// Every subsystem. On the console each of them starts, haptics on a dummy driver; were one to fail,
// SDL_Init would shut the others down again.
constexpr std::uint32_t kAllSubsystems = SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO |
                                         SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER |
                                         SDL_INIT_EVENTS;
static_assert(kAllSubsystems == 0x7231);

// Out of line, so that the cycle inlined into the loop keeps its values in registers instead of sharing
// them with the rest of main.
[[gnu::noinline]] void runLoop(Chip8& chip8, SDL_Renderer* renderer) {
    while (mainLoopPass(chip8, renderer)) {
    }
}

} // namespace

int main(int, char**) {
    char filename[kRomPathSize];
    getFile(filename);

    SDL_Init(kAllSubsystems);

    // At the display's size: full screen may come later than the first picture, or never (SDL3 waits
    // for a window manager to make a window full screen, and with none the window keeps the size it
    // was made with). Resizable, as a window that F11 takes out of full screen is: a window manager
    // frames a window of a fixed size otherwise, and frames it anew once it may be resized.
    SDL_DisplayMode display{};
    SDL_GetDesktopDisplayMode(0, &display);
    SDL_Window* window = SDL_CreateWindow(nullptr, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, display.w,
                                          display.h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        SDL_Quit();
        return kExitNoScreen;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
        SDL_Quit();
        return kExitNoScreen;
    }

    int status = 0;
    Chip8 chip8;
    if (chip8.LoadRom(std::string(filename, strnlen(filename, sizeof filename)))) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        runLoop(chip8, renderer);
    } else {
        status = kExitRomNotLoaded;
    }

    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

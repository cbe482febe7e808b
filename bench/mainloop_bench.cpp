// The main loop on the desktop layer: whole passes against bare cycles of the same program, and the
// cost of presenting a full frame on the software renderer.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <string>

#include "chip8.h"
#include "desktop/settings.h"
#include "mainloop.h"
#include "presenter.h"

namespace {

// A program that never draws: the core benchmark's arithmetic loop.
bool loadArithmeticLoop(Chip8& chip8) {
    const std::string path =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/chip8-mainloop-bench.ch8";
    std::FILE* rom = std::fopen(path.c_str(), "wb");
    if (rom == nullptr) {
        return false;
    }
    for (std::uint16_t word : {0x7001, 0x8104, 0x8215, 0x8312, 0x3000, 0x1200, 0x1200}) {
        std::fputc(word >> 8, rom);
        std::fputc(word & 0xFF, rom);
    }
    std::fclose(rom);
    // The loader's lines would break into the benchmark's table.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
    const bool loaded = chip8.LoadRom(path);
    std::cout.flush();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::remove(path.c_str());
    return loaded;
}

// SDL on its headless driver with a window and software renderer of the given kind.
class Screen {
public:
    Screen(int width, int height, std::uint32_t flags) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
        window =
            SDL_CreateWindow(nullptr, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
        renderer = window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    }
    ~Screen() {
        if (renderer != nullptr) {
            SDL_DestroyRenderer(renderer);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

void BM_BareCycles(benchmark::State& state) {
    Chip8 chip8;
    if (!loadArithmeticLoop(chip8)) {
        state.SkipWithError("cannot load the program");
        return;
    }
    for (auto _ : state) {
        chip8.EmulateCycle();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareCycles);

// Passes on the real clock, as the program runs: the scan's refresh from SDL at most once a millisecond.
void BM_MainLoopPasses(benchmark::State& state) {
    desktopUseVirtualClock(false);
    Screen screen(0, 0, SDL_WINDOW_FULLSCREEN_DESKTOP);
    Chip8 chip8;
    if (screen.renderer == nullptr || !loadArithmeticLoop(chip8)) {
        state.SkipWithError("cannot set up the screen or the program");
        return;
    }
    chip8.drawFlag = false; // the first present is not what is measured
    for (auto _ : state) {
        benchmark::DoNotOptimize(mainLoopPass(chip8, screen.renderer));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MainLoopPasses);

// A frame with all 2048 cells lit, on a window of the console's 1280 x 720 and of its docked
// 1920 x 1080; the virtual clock keeps the refresh wait out of it.
void BM_PresentAllLit(benchmark::State& state) {
    desktopUseVirtualClock(true);
    Screen screen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 0);
    if (screen.renderer == nullptr) {
        state.SkipWithError("cannot set up the screen");
        return;
    }
    fitScreen(screen.renderer);
    std::array<std::uint8_t, 64 * 32> gfx{};
    gfx.fill(1);
    for (auto _ : state) {
        presentScreen(screen.renderer, gfx);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PresentAllLit)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

} // namespace

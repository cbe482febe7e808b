// Main-loop passes on the desktop layer against bare cycles of the same program, with the cycle inlined
// into each loop as into the program's main loop, the pass's only caller, where the pass is the cycle's
// only caller. Here the bare loops are flattened, which inlines the cycle into them; the pass is then
// the cycle's only other caller, and the cycle is inlined into it as in the program.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "core/access/chip8_access.h"
#include "frontend/mainloop.h"
#include "platform/desktop/testing.h"
#include "support/program_window.h"

namespace {

// Loads the ROM file at path, keeping the loader's lines out of the benchmark's table. Out of line, as
// are all the benchmarks' helpers, so that what is flattened into a loop is only what it runs.
[[gnu::noinline]] bool loadQuietly(Chip8& chip8, const std::string& path) {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
    const bool loaded = chip8.LoadRom(path);
    std::cout.flush();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    return loaded;
}

// A program that never draws: the core benchmark's arithmetic loop.
[[gnu::noinline]] bool loadArithmeticLoop(Chip8& chip8) {
    const std::string path =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/chip8-mainloop-bench.ch8";
    std::FILE* rom = std::fopen(path.c_str(), "wb");
    if (rom == nullptr) {
        return false;
    }
    for (const std::uint16_t word :
         std::array<std::uint16_t, 7>{0x7001, 0x8104, 0x8215, 0x8312, 0x3000, 0x1200, 0x1200}) {
        std::fputc(word >> 8, rom);
        std::fputc(word & 0xFF, rom);
    }
    std::fclose(rom);
    const bool loaded = loadQuietly(chip8, path);
    std::remove(path.c_str());
    return loaded;
}

// SDL on its headless driver, started before the program's window and stopped after it.
struct HeadlessSdl {
    HeadlessSdl() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    }
    ~HeadlessSdl() { SDL_Quit(); }
    HeadlessSdl(const HeadlessSdl&) = delete;
    HeadlessSdl& operator=(const HeadlessSdl&) = delete;
};

[[gnu::flatten]] void BM_BareCycles(benchmark::State& state) {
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
// Registered by hand: the BENCHMARK macro names its variables with __COUNTER__, an extension that
// clang's -Wpedantic rejects.
[[maybe_unused]] const benchmark::internal::Benchmark* const bareCycles =
    benchmark::RegisterBenchmark("BM_BareCycles", BM_BareCycles);

// Passes as the program runs them: on the real clock, the scan's refresh from SDL at most once a
// millisecond; and on the virtual clock, as in the whole-program measure.
void BM_MainLoopPasses(benchmark::State& state) {
    desktopUseVirtualClock(state.range(0) != 0);
    const HeadlessSdl sdl;
    const ProgramWindow screen;
    Chip8 chip8;
    if (screen.renderer == nullptr || !loadArithmeticLoop(chip8)) {
        state.SkipWithError("cannot set up the screen or the program");
        return;
    }
    chip8.drawFlag = false; // the first present is not what is measured
    for (auto _ : state) {
        if (!mainLoopPass(chip8, screen.renderer)) {
            state.SkipWithError("the loop ended");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
[[maybe_unused]] const benchmark::internal::Benchmark* const mainLoopPasses =
    benchmark::RegisterBenchmark("BM_MainLoopPasses", BM_MainLoopPasses)
        ->ArgName("virtual_clock")
        ->Arg(0)
        ->Arg(1);

// The whole-program measure's ROM (bench/roms/count.asm) run bare from its start to its end, one
// cycle an iteration: the passes it counts, as its source works them out. Its last one is the skip over
// the last jump back, onto the word that ends it.
constexpr std::int64_t kRounds = 255 * 65536;
constexpr std::int64_t kCountedPasses = 6 * kRounds + 2 * (kRounds / 256) + 2 * (kRounds / 65536) - 1;
constexpr std::uint16_t kLastSkip = 0x35FF;

[[gnu::noinline]] bool atTheEnd(Chip8& chip8) {
    const auto& memory = Chip8Access::memory(chip8);
    const unsigned pc = Chip8Access::programCounter(chip8);
    return Chip8Access::opcode(chip8) == kLastSkip &&
           (memory[pc & 0xFFF] << 8 | memory[(pc + 1) & 0xFFF]) == 0x0001;
}

[[gnu::flatten]] void BM_CountingRom(benchmark::State& state) {
    Chip8 chip8;
    if (!loadQuietly(chip8, COUNT_ROM)) {
        state.SkipWithError("cannot load " COUNT_ROM);
        return;
    }
    for (auto _ : state) {
        chip8.EmulateCycle();
    }
    if (!atTheEnd(chip8)) {
        state.SkipWithError("the ROM does not end after the passes that its source counts");
    }
    state.SetItemsProcessed(state.iterations());
}
[[maybe_unused]] const benchmark::internal::Benchmark* const countingRom =
    benchmark::RegisterBenchmark("BM_CountingRom", BM_CountingRom)->Iterations(kCountedPasses);

} // namespace

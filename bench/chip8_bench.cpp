// Instructions per second of EmulateCycle on three workloads, and beside them a floor that fetches and
// decodes the arithmetic loop's words without executing them: the ratio of a workload to the floor is
// what executing costs on top of dispatch.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "chip8_access.h"

namespace {

using Memory = std::array<std::uint8_t, 4096>;

// Register arithmetic with carry and borrow, a skip that is almost never taken, and the jump back.
const std::vector<std::uint16_t> kArithmeticLoop = {
    0x7001, // V0 += 1
    0x8104, // V1 += V0, carry to VF
    0x8215, // V2 -= V1, borrow to VF
    0x8312, // V3 &= V1
    0x3000, // skip if V0 = 0
    0x1200, // back to the start
    0x1200,
};

// Draws the digit glyphs across the display, 5 rows each.
const std::vector<std::uint16_t> kSpriteLoop = {
    0xF029, // I = glyph of V0
    0xD125, // draw it at (V1, V2)
    0x7105, // V1 += 5
    0x7001, // V0 += 1
    0x1200,
};

// A program waiting for a key that nobody presses.
const std::vector<std::uint16_t> kKeyWaitLoop = {0xF10A};

void Load(Chip8& chip8, const std::vector<std::uint16_t>& words) {
    Memory& memory = Chip8Access::memory(chip8);
    unsigned address = 0x200;
    for (const std::uint16_t word : words) {
        memory[address++] = static_cast<std::uint8_t>(word >> 8);
        memory[address++] = static_cast<std::uint8_t>(word & 0xFF);
    }
}

void RunCycles(benchmark::State& state, const std::vector<std::uint16_t>& words) {
    Chip8 chip8;
    Load(chip8, words);
    for (auto _ : state) {
        chip8.EmulateCycle();
    }
    benchmark::DoNotOptimize(chip8.gfx);
    state.SetItemsProcessed(state.iterations());
}

void ArithmeticLoop(benchmark::State& state) {
    RunCycles(state, kArithmeticLoop);
}
void SpriteLoop(benchmark::State& state) {
    RunCycles(state, kSpriteLoop);
}
void KeyWaitLoop(benchmark::State& state) {
    RunCycles(state, kKeyWaitLoop);
}

// Fetches the word at the machine's PC into its opcode field, as a cycle does, and decodes it to an
// instruction number as EmulateCycle's table does; executes nothing. Not inlined, so that like
// EmulateCycle it costs one call per word.
[[gnu::noinline]] unsigned FetchAndDecode(Chip8& chip8) {
    const Memory& memory = Chip8Access::memory(chip8);
    const unsigned pc = Chip8Access::programCounter(chip8);
    const unsigned word = memory[pc & 0xFFF] << 8 | memory[(pc + 1) & 0xFFF];
    Chip8Access::opcode(chip8) = static_cast<std::uint16_t>(word);
    const unsigned group = word >> 12;
    switch (group) {
    case 0x0:
        switch (word & 0xF) {
        case 0x0: return 0x00E0;
        case 0xE: return 0x00EE;
        default: return 0;
        }
    case 0x8:
        switch (word & 0xF) {
        case 0x0:
        case 0x1:
        case 0x2:
        case 0x3:
        case 0x4:
        case 0x5:
        case 0x6:
        case 0x7:
        case 0xE: return 0x8000 | (word & 0xF);
        default: return 0;
        }
    case 0xE:
        switch (word & 0xFF) {
        case 0x9E:
        case 0xA1: return word & 0xF0FF;
        default: return 0;
        }
    case 0xF:
        switch (word & 0xFF) {
        case 0x07:
        case 0x0A:
        case 0x15:
        case 0x18:
        case 0x1E:
        case 0x29:
        case 0x33:
        case 0x55:
        case 0x65: return word & 0xF0FF;
        default: return 0;
        }
    default: return group << 12;
    }
}

// Steps the machine's PC through the arithmetic loop's words in the order in which they execute.
void FetchDecodeFloor(benchmark::State& state) {
    Chip8 chip8;
    Load(chip8, kArithmeticLoop);
    std::uint16_t& pc = Chip8Access::programCounter(chip8);
    const unsigned last = 0x200 + 2 * 5; // the jump back
    for (auto _ : state) {
        benchmark::DoNotOptimize(FetchAndDecode(chip8));
        pc = static_cast<std::uint16_t>(pc == last ? 0x200 : pc + 2);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(FetchDecodeFloor);
BENCHMARK(ArithmeticLoop);
BENCHMARK(SpriteLoop);
BENCHMARK(KeyWaitLoop);

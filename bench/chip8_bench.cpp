// Instructions per second of EmulateCycle on three workloads, beside the limit it is measured against
// and two floors. Each cycle runs as the program runs it: the machine, made by the caller, taken by
// reference by a loop of its own. The limit is the plain interpreter of plain_machine.h on the
// arithmetic loop, run the same way. Each floor is inlined into its loop as EmulateCycle is into
// RunCycles, and steps PC as the cycle does. The fetch-and-decode floor does all the cycle's work
// before it executes: the fetch, the PC step, the operands, and which instruction the word is, as a
// number. The dispatch floor is the cycle's own switch with every case empty. The arithmetic loop over
// the dispatch floor is what executing the instructions costs.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/access/chip8_access.h"
#include "plain_machine.h"

namespace {

// The floors execute no jump: PC returns to the start once it has stepped past the jump back.
constexpr unsigned kPastTheJumpBack = 0x200 + 2 * 6;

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

template <typename Words> void Load(Chip8& chip8, const Words& words) {
    LoadWords(Chip8Access::memory(chip8), words);
}

// The program's runLoop: the machine by reference, one cycle a pass.
[[gnu::noinline]] void RunMachine(Chip8& chip8, benchmark::State& state) {
    for (auto _ : state) {
        chip8.EmulateCycle();
    }
}

[[gnu::noinline]] void RunPlain(PlainMachine& machine, benchmark::State& state) {
    for (auto _ : state) {
        PlainStep(machine);
    }
}

template <typename Words> void RunCycles(benchmark::State& state, const Words& words) {
    Chip8 chip8;
    Load(chip8, words);
    RunMachine(chip8, state);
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

void PlainArithmeticLoop(benchmark::State& state) {
    PlainMachine machine;
    LoadWords(machine.memory, kArithmeticLoop);
    RunPlain(machine, state);
    benchmark::DoNotOptimize(machine.v);
    state.SetItemsProcessed(state.iterations());
}

// Inlined into the floors' loops, as EmulateCycle is into RunCycles's.
#define INLINE [[gnu::always_inline]] inline

// The cycle's fetch into its opcode field and its PC step.
INLINE unsigned Fetch(Chip8& chip8) {
    const Memory& memory = Chip8Access::memory(chip8);
    std::uint16_t& pc = Chip8Access::programCounter(chip8);
    const unsigned word = unsigned{memory[pc & 0xFFFu]} << 8 | memory[(pc + 1u) & 0xFFFu];
    Chip8Access::opcode(chip8) = static_cast<std::uint16_t>(word);
    pc = static_cast<std::uint16_t>(pc + 2);
    return word;
}

// Which instruction a word is, by the cycle's table: 0 for an unrecognised word.
INLINE unsigned Instruction(unsigned word) {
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

// The machine's state is seen from outside the loop and may change at every step, as it may in a cycle,
// whose calls (printf, rand) keep PC, the opcode and the registers in memory from one word to the next.
INLINE void AfterStep(Chip8& chip8) {
    std::uint16_t& pc = Chip8Access::programCounter(chip8);
    if (pc == kPastTheJumpBack) {
        pc = 0x200;
    }
    benchmark::ClobberMemory();
}

// Takes a value as an instruction would, in a register, without more work.
INLINE void Use(unsigned value) {
    asm volatile("" ::"r"(value));
}

void FetchDecodeFloor(benchmark::State& state) {
    Chip8 chip8;
    Load(chip8, kArithmeticLoop);
    benchmark::DoNotOptimize(&chip8);
    const std::array<std::uint8_t, 16>& registers = Chip8Access::registers(chip8);
    for (auto _ : state) {
        const unsigned word = Fetch(chip8);
        Use(Instruction(word));
        Use(word & 0xFFF); // nnn, and within it nn and n
        Use(registers[(word >> 8) & 0xF]);
        Use(registers[(word >> 4) & 0xF]);
        AfterStep(chip8);
    }
    state.SetItemsProcessed(state.iterations());
}

// Keeps an empty case apart from the others, so that the compiler neither merges the cases nor turns
// the switch into a lookup: the dispatch's branches stay as in EmulateCycle. It emits no instruction.
#define CASE(k) asm volatile("# case %0" ::"i"(k))

// EmulateCycle's fetch, PC step and switch, as written there, with nothing in the cases.
INLINE void Dispatch(Chip8& chip8) {
    const unsigned opcode = Fetch(chip8);
    const unsigned n = opcode & 0xF;
    const unsigned nn = opcode & 0xFF;
    switch (opcode >> 12) {
    case 0x0:
        switch (n) {
        case 0x0: CASE(0x00E0); break;
        case 0xE: CASE(0x00EE); break;
        default: CASE(0x0000); break;
        }
        break;
    case 0x1: CASE(0x1000); break;
    case 0x2: CASE(0x2000); break;
    case 0x3: CASE(0x3000); break;
    case 0x4: CASE(0x4000); break;
    case 0x5: CASE(0x5000); break;
    case 0x6: CASE(0x6000); break;
    case 0x7: CASE(0x7000); break;
    case 0x8:
        switch (n) {
        case 0x0: CASE(0x8000); break;
        case 0x1: CASE(0x8001); break;
        case 0x2: CASE(0x8002); break;
        case 0x3: CASE(0x8003); break;
        case 0x4: CASE(0x8004); break;
        case 0x5: CASE(0x8005); break;
        case 0x6: CASE(0x8006); break;
        case 0x7: CASE(0x8007); break;
        case 0xE: CASE(0x800E); break;
        default: CASE(0x800F); break;
        }
        break;
    case 0x9: CASE(0x9000); break;
    case 0xA: CASE(0xA000); break;
    case 0xB: CASE(0xB000); break;
    case 0xC: CASE(0xC000); break;
    case 0xD: CASE(0xD000); break;
    case 0xE:
        switch (nn) {
        case 0x9E: CASE(0xE09E); break;
        case 0xA1: CASE(0xE0A1); break;
        default: CASE(0xE000); break;
        }
        break;
    case 0xF:
        switch (nn) {
        case 0x07: CASE(0xF007); break;
        case 0x0A: CASE(0xF00A); break;
        case 0x15: CASE(0xF015); break;
        case 0x18: CASE(0xF018); break;
        case 0x1E: CASE(0xF01E); break;
        case 0x29: CASE(0xF029); break;
        case 0x33: CASE(0xF033); break;
        case 0x55: CASE(0xF055); break;
        case 0x65: CASE(0xF065); break;
        default: CASE(0xF000); break;
        }
        break;
    }
}

void DispatchFloor(benchmark::State& state) {
    Chip8 chip8;
    Load(chip8, kArithmeticLoop);
    benchmark::DoNotOptimize(&chip8);
    for (auto _ : state) {
        Dispatch(chip8);
        AfterStep(chip8);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// Registered by hand: the BENCHMARK macro names its variables with __COUNTER__, an extension that
// clang's -Wpedantic rejects.
[[maybe_unused]] const bool registered = [] {
    benchmark::RegisterBenchmark("FetchDecodeFloor", FetchDecodeFloor);
    benchmark::RegisterBenchmark("DispatchFloor", DispatchFloor);
    benchmark::RegisterBenchmark("ArithmeticLoop", ArithmeticLoop);
    benchmark::RegisterBenchmark("PlainArithmeticLoop", PlainArithmeticLoop);
    benchmark::RegisterBenchmark("SpriteLoop", SpriteLoop);
    benchmark::RegisterBenchmark("KeyWaitLoop", KeyWaitLoop);
    return true;
}();

// Runs the arithmetic loop for a given number of cycles, on the machine or on the plain interpreter, each
// as the program runs its machine: made here, taken by reference by a loop of its own. For
// bench/cycle_cost.py, which counts the instructions a cycle takes under callgrind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/access/chip8_access.h"
#include "plain_machine.h"

namespace {

[[gnu::noinline]] void RunMachine(Chip8& chip8, std::int64_t cycles) {
    for (std::int64_t i = 0; i < cycles; ++i) {
        chip8.EmulateCycle();
    }
}

[[gnu::noinline]] void RunPlain(PlainMachine& machine, std::int64_t cycles) {
    for (std::int64_t i = 0; i < cycles; ++i) {
        PlainStep(machine);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "machine") != 0 && std::strcmp(argv[1], "plain") != 0)) {
        std::fprintf(stderr, "usage: %s machine|plain CYCLES\n", argv[0]);
        return 2;
    }
    const std::int64_t cycles = std::atoll(argv[2]);
    if (std::strcmp(argv[1], "machine") == 0) {
        Chip8 chip8;
        LoadWords(Chip8Access::memory(chip8), kArithmeticLoop);
        RunMachine(chip8, cycles);
        std::printf("V0 %u\n", Chip8Access::registers(chip8)[0]); // the state is used: the loop stays
        return 0;
    }
    PlainMachine machine;
    LoadWords(machine.memory, kArithmeticLoop);
    RunPlain(machine, cycles);
    std::printf("V0 %u\n", machine.v[0]);
    return 0;
}

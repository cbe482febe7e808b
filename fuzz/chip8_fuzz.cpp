// Runs arbitrary bytes as a CHIP-8 program, with a key schedule, as the front end would drive it.
//
// Input: byte 0, flags (bit 0: load the image through LoadRom from a file); bytes 1-2 and 3-4, the
// stack pointer and I to start from (little-endian), so that odd states are reached at once; byte 5,
// the number of key masks (mod 9); then the 16-bit key masks, each held for 64 cycles in turn; the
// rest is the ROM image.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/access/chip8_access.h"
#include "core/chip8.h"

namespace {

constexpr int kCycles = 20000;
constexpr int kCyclesPerMask = 64;
constexpr std::size_t kHeaderSize = 6;

std::string g_romPath;

void removeRom() {
    unlink(g_romPath.c_str());
}

bool writeRom(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(g_romPath.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

void pokeRom(Chip8& chip8, const std::uint8_t* data, std::size_t size) {
    auto& memory = Chip8Access::memory(chip8);
    for (std::size_t i = 0; i < size && 0x200 + i < memory.size(); ++i) {
        memory[0x200 + i] = data[i];
    }
}

// True when the cycle changed nothing and no later cycle can: a jump to itself or an unrecognised
// word, with both timers run out. A key wait is not stuck, since a later key may end it.
bool Stuck(Chip8& chip8, std::uint16_t pcBefore, std::uint16_t spBefore) {
    const bool keyWait = (Chip8Access::opcode(chip8) & 0xF0FF) == 0xF00A;
    return Chip8Access::programCounter(chip8) == pcBefore && Chip8Access::stackPointer(chip8) == spBefore &&
           Chip8Access::delayTimer(chip8) == 0 && Chip8Access::audioTimer(chip8) == 0 && !keyWait;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The unknown-opcode lines would flood the fuzzer's own output.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::abort();
    }
    char path[] = "/tmp/chip8-fuzz-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        std::abort();
    }
    close(fd);
    g_romPath = path;
    std::atexit(removeRom);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderSize) {
        return 0;
    }
    const bool throughFile = (data[0] & 1) != 0;
    const auto stackPointer = static_cast<std::uint16_t>(data[1] | data[2] << 8);
    const auto index = static_cast<std::uint16_t>(data[3] | data[4] << 8);
    std::size_t masks = data[5] % 9;
    const std::uint8_t* schedule = data + kHeaderSize;
    if (size < kHeaderSize + 2 * masks) {
        masks = 0;
    }
    const std::uint8_t* rom = schedule + 2 * masks;
    const std::size_t romSize = size - kHeaderSize - 2 * masks;

    Chip8 chip8;
    if (throughFile) {
        if (!writeRom(rom, romSize)) {
            std::abort();
        }
        const bool loaded = chip8.LoadRom(g_romPath);
        if (loaded != (romSize <= 3584)) {
            std::abort();
        }
    } else {
        pokeRom(chip8, rom, romSize);
    }
    Chip8Access::stackPointer(chip8) = stackPointer;
    Chip8Access::indexRegister(chip8) = index;

    for (int cycle = 0; cycle < kCycles; ++cycle) {
        if (masks > 0) {
            const std::size_t m = static_cast<std::size_t>(cycle / kCyclesPerMask) % masks;
            const unsigned mask = schedule[2 * m] | unsigned{schedule[2 * m + 1]} << 8;
            for (unsigned key = 0; key < 16; ++key) {
                if ((mask >> key & 1) != 0) {
                    chip8.keys[key] = 1;
                }
            }
        }
        const std::uint16_t pc = Chip8Access::programCounter(chip8);
        const std::uint16_t sp = Chip8Access::stackPointer(chip8);
        chip8.EmulateCycle();
        if (Stuck(chip8, pc, sp)) {
            break;
        }
        if (chip8.drawFlag) {
            chip8.drawFlag = false;
            chip8.ResetKeys();
        }
    }
    // The machine writes nothing but 0 and 1 into the display.
    for (const std::uint8_t cell : chip8.gfx) {
        if (cell > 1) {
            std::abort();
        }
    }
    return 0;
}

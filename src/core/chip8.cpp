#include "core/chip8.h"

#include "common/bounded_read.h"
#include "common/visible.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <limits>

namespace {

constexpr unsigned kProgramStart = 0x200;
constexpr std::int32_t kMaxRomSize = 4096 - kProgramStart;

// The machine's fields wrap at their width: a value kept in 8 or 16 bits is taken modulo 256 or 65536.
constexpr std::uint8_t Byte(unsigned value) {
    return static_cast<std::uint8_t>(value);
}
constexpr std::uint16_t Word(unsigned value) {
    return static_cast<std::uint16_t>(value);
}

} // namespace

// The hexadecimal digit font, glyphs 0 to F of five rows each; the high four bits are the pixels.
constexpr std::array<std::uint8_t, 80> g_chip8FontSet = {
    0xF0, 0x90, 0x90, 0x90, 0xF0, // 0
    0x20, 0x60, 0x20, 0x20, 0x70, // 1
    0xF0, 0x10, 0xF0, 0x80, 0xF0, // 2
    0xF0, 0x10, 0xF0, 0x10, 0xF0, // 3
    0x90, 0x90, 0xF0, 0x10, 0x10, // 4
    0xF0, 0x80, 0xF0, 0x10, 0xF0, // 5
    0xF0, 0x80, 0xF0, 0x90, 0xF0, // 6
    0xF0, 0x10, 0x20, 0x40, 0x40, // 7
    0xF0, 0x90, 0xF0, 0x90, 0xF0, // 8
    0xF0, 0x90, 0xF0, 0x10, 0xF0, // 9
    0xF0, 0x90, 0xF0, 0x90, 0x90, // A
    0xE0, 0x90, 0xE0, 0x90, 0xE0, // B
    0xF0, 0x80, 0x80, 0x80, 0xF0, // C
    0xE0, 0x90, 0x90, 0x90, 0xE0, // D
    0xF0, 0x80, 0xF0, 0x80, 0xF0, // E
    0xF0, 0x80, 0xF0, 0x80, 0x80, // F
};

Chip8::Chip8() {
    Initialize();
}

void Chip8::ResetKeys() {
    keys.fill(0);
}

void Chip8::Initialize() {
    keys.fill(0);
    stack.fill(0);
    registers.fill(0);
    gfx.fill(0);
    memory.fill(0);
    std::copy(g_chip8FontSet.begin(), g_chip8FontSet.end(), memory.begin());
    programCounter = kProgramStart;
    opcode = 0;
    indexRegister = 0;
    stackPointer = 0;
    delayTimer = 0;
    audioTimer = 0;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    drawFlag = true;
}

void Chip8::EmulateCycle() {
    const unsigned word = unsigned{At(programCounter)} << 8 | At(programCounter + 1u);
    opcode = Word(word);
    programCounter += 2; // on to the next word, unless the instruction sets PC itself
    const unsigned x = (word >> 8) & 0xF;
    const unsigned y = (word >> 4) & 0xF;
    const unsigned n = word & 0xF;
    const unsigned nn = word & 0xFF;
    const unsigned nnn = word & 0xFFF;
    // Named, not loaded: each register is read by the instructions that use it, and only there.
    std::uint8_t& vx = registers[x];
    const std::uint8_t& vy = registers[y];

    switch (word >> 12) {
    case 0x0:
        switch (n) { // the low nibble alone decides: 0000 and every 0NN0 clear, every 0NNE returns
        case 0x0: ClearDisplay(); break;
        case 0xE: Return(); break;
        default: UnknownOpcode("0x000"); break;
        }
        break;
    case 0x1: programCounter = Word(nnn); break;
    case 0x2: Call(nnn); break;
    case 0x3: Skip(vx == nn); break;
    case 0x4: Skip(vx != nn); break;
    case 0x5: Skip(vx == vy); break;
    case 0x6: vx = Byte(nn); break;
    case 0x7: vx = Byte(vx + nn); break;
    case 0x8:
        switch (n) {
        case 0x0: vx = vy; break;
        case 0x1: vx = vx | vy; break;
        case 0x2: vx = vx & vy; break;
        case 0x3: vx = vx ^ vy; break;
        case 0x4: SetWithFlag(x, vx + vy, vx + vy > 0xFF); break;
        case 0x5: SetWithFlag(x, vx - vy, vx >= vy); break;
        case 0x6: SetWithFlag(x, vx >> 1u, vx & 1u); break;
        case 0x7: SetWithFlag(x, vy - vx, vy >= vx); break;
        case 0xE: SetWithFlag(x, unsigned{vx} << 1, vx >> 7u); break;
        default: UnknownOpcode("0x8000"); break;
        }
        break;
    case 0x9: Skip(vx != vy); break;
    case 0xA: indexRegister = Word(nnn); break;
    case 0xB: programCounter = Word(nnn + registers[0]); break;
    case 0xC: vx = Byte(static_cast<unsigned>(std::rand() % 255) & nn); break; // modulo 255: never 0xFF
    case 0xD: DrawSprite(vx, vy, n); break;
    case 0xE:
        switch (nn) {
        case 0x9E: Skip(KeyPressed(vx)); break;
        case 0xA1: Skip(!KeyPressed(vx)); break;
        default: UnknownOpcode("0xE000"); break;
        }
        break;
    case 0xF:
        switch (nn) {
        case 0x07: vx = delayTimer; break;
        case 0x0A:
            if (!WaitForKey(x)) {
                return; // the timers stand still while the machine waits
            }
            break;
        case 0x15: delayTimer = vx; break;
        case 0x18: audioTimer = vx; break;
        case 0x1E: AddToIndex(vx); break;
        case 0x29: indexRegister = Word(vx * 5u); break;
        case 0x33: StoreDigits(vx); break;
        case 0x55: StoreRegisters(x); break;
        case 0x65: LoadRegisters(x); break;
        default: UnknownOpcode("0xF000"); break;
        }
        break;
    }
    StepTimers();
}

// Addresses past 0xFFF wrap to 12 bits: for fetches, sprite rows and FX33, FX55 and FX65 alike.
std::uint8_t& Chip8::At(unsigned address) {
    return memory[address & 0xFFF];
}

// A branch rather than arithmetic on PC: predicted, it lets the next fetch go ahead of the comparison.
void Chip8::Skip(bool condition) {
    if (condition) {
        programCounter += 2;
    }
}

// The stack is a ring of 16: a call on a full stack overwrites the oldest entry, a return on an
// empty one takes entry 15; the stack pointer is taken modulo 16, so no value of it indexes outside.
void Chip8::Call(unsigned address) {
    stack[stackPointer & 0xF] = Word(programCounter - 2u);
    ++stackPointer;
    programCounter = Word(address);
}

void Chip8::Return() {
    --stackPointer;
    programCounter = Word(stack[stackPointer & 0xF] + 2u);
}

// Result and flag come from the registers as they were before; VF is written last, so it always ends
// as the flag, also when X is F.
void Chip8::SetWithFlag(unsigned x, unsigned result, unsigned flag) {
    registers[x] = Byte(result);
    registers[0xF] = Byte(flag);
}

void Chip8::AddToIndex(unsigned value) {
    const unsigned sum = indexRegister + value;
    indexRegister = Word(sum);
    registers[0xF] = sum > 0xFF; // past 0xFF, not past the address range's 0xFFF
}

// The sprite starts at VX mod 64, VY mod 32 and is clipped: pixels right of column 63 or below row 31
// are neither drawn nor collide.
void Chip8::DrawSprite(unsigned column, unsigned row, unsigned height) {
    const unsigned left = column % 64;
    const unsigned top = row % 32;
    registers[0xF] = 0;
    for (unsigned r = 0; r < height && top + r < 32; ++r) {
        const unsigned bits = At(indexRegister + r);
        for (unsigned c = 0; c < 8 && left + c < 64; ++c) {
            if ((bits & (0x80u >> c)) == 0) {
                continue;
            }
            std::uint8_t& cell = gfx[(top + r) * 64 + left + c];
            if (cell == 1) {
                registers[0xF] = 1;
            }
            cell ^= 1;
        }
    }
    drawFlag = true;
}

// A key value above 0xF names no key of the keypad, so it counts as not pressed.
bool Chip8::KeyPressed(unsigned key) const {
    return key < keys.size() && keys[key] != 0;
}

// Of several pressed keys the highest counts; with none, the machine stays on this word.
bool Chip8::WaitForKey(unsigned x) {
    unsigned anyPressed = 0;
    for (const std::uint8_t key : keys) {
        anyPressed |= key;
    }
    if (anyPressed == 0) {
        programCounter -= 2;
        return false;
    }
    for (std::size_t k = keys.size(); k-- > 0;) {
        if (keys[k] != 0) {
            registers[x] = static_cast<std::uint8_t>(k);
            break;
        }
    }
    return true;
}

void Chip8::StoreDigits(unsigned value) {
    At(indexRegister) = Byte(value / 100);
    At(indexRegister + 1u) = Byte(value / 10 % 10);
    At(indexRegister + 2u) = Byte(value % 10);
}

void Chip8::StoreRegisters(unsigned x) {
    for (unsigned i = 0; i <= x; ++i) {
        At(indexRegister + i) = registers[i];
    }
    indexRegister = Word(indexRegister + x + 1);
}

void Chip8::LoadRegisters(unsigned x) {
    for (unsigned i = 0; i <= x; ++i) {
        registers[i] = At(indexRegister + i);
    }
    indexRegister = Word(indexRegister + x + 1);
}

void Chip8::ClearDisplay() {
    gfx.fill(0);
    drawFlag = true;
}

// The machine stays on an unrecognised word and reports it on every cycle.
void Chip8::UnknownOpcode(const char* group) {
    std::printf("Error: Unknown opcode [%s]: 0x%X\n", group, static_cast<unsigned>(opcode));
    programCounter -= 2;
}

// In most cycles both timers are 0: their counting is kept off the cycle's straight path.
void Chip8::StepTimers() {
    if (delayTimer != 0) [[unlikely]] {
        --delayTimer;
    }
    if (audioTimer != 0) [[unlikely]] {
        if (audioTimer == 1) {
            std::cout << "Beep!\n";
        }
        --audioTimer;
    }
}

bool Chip8::LoadRom(const std::string& filePath) {
    Initialize();
    std::cout << "Loading: " << visible(filePath) << "\n";
    const auto refuse = [] {
        std::cout << "Could not load file.\n";
        return false;
    };

    // Read to the end, with a byte of room past the size to see the end come where the size said. A
    // failed read, or an end that comes early or late (a kernel file sized 0, a file changed while it
    // is read), refuses the file, and memory keeps the zeros of the reset. A size that does not fit a
    // signed 32-bit count is refused like an unopenable file.
    std::array<char, kMaxRomSize + 1> buffer{};
    const ReadResult file =
        readBounded(filePath.c_str(), kMaxRomSize, [&](std::int64_t) { return std::span<char>(buffer); });
    if (file.outcome == ReadOutcome::TooLarge && file.size <= std::numeric_limits<std::int32_t>::max()) {
        std::cout << "Size: " << file.size << " bytes \n";
        std::cout << "Error: Rom too large\n";
        return false;
    }
    if (file.outcome != ReadOutcome::Read || file.length != static_cast<std::size_t>(file.size)) {
        return refuse();
    }
    const auto size = static_cast<std::int32_t>(file.size);
    std::cout << "Size: " << size << " bytes \n";
    std::copy_n(buffer.begin(), file.length, memory.begin() + kProgramStart);
    return true;
}

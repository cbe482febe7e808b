// The limit the machine's cycle is measured against: a plain, correct interpreter of the register,
// skip and jump instructions, with both timers stepped every cycle and one instruction a call, its state
// behind a reference as the program's machine is. It keeps no opcode field and reports nothing.
// And the program both run: register arithmetic with carry and borrow, a skip that is almost never
// taken, and the jump back.
#pragma once

#include <array>
#include <cstdint>

inline constexpr std::array<std::uint16_t, 7> kArithmeticLoop = {
    0x7001, // V0 += 1
    0x8104, // V1 += V0, carry to VF
    0x8215, // V2 -= V1, borrow to VF
    0x8312, // V3 &= V1
    0x3000, // skip if V0 = 0
    0x1200, // back to the start
    0x1200,
};

using Memory = std::array<std::uint8_t, 4096>;

// Places the words from 0x200 on, high byte first.
template <typename Words> void LoadWords(Memory& memory, const Words& words) {
    unsigned address = 0x200;
    for (const std::uint16_t word : words) {
        memory[address++] = static_cast<std::uint8_t>(word >> 8);
        memory[address++] = static_cast<std::uint8_t>(word & 0xFF);
    }
}

struct PlainMachine {
    Memory memory{};
    std::array<std::uint8_t, 16> v{};
    std::uint16_t pc = 0x200;
    std::uint16_t i = 0;
    std::uint8_t delayTimer = 0;
    std::uint8_t soundTimer = 0;
};

inline void PlainStep(PlainMachine& m) {
    const unsigned word = unsigned{m.memory[m.pc & 0xFFFu]} << 8 | m.memory[(m.pc + 1u) & 0xFFFu];
    m.pc = static_cast<std::uint16_t>(m.pc + 2);
    const unsigned x = (word >> 8) & 0xF;
    const unsigned y = (word >> 4) & 0xF;
    const unsigned nn = word & 0xFF;
    switch (word >> 12) {
    case 0x1: m.pc = static_cast<std::uint16_t>(word & 0xFFF); break;
    case 0x3:
        if (m.v[x] == nn) {
            m.pc = static_cast<std::uint16_t>(m.pc + 2);
        }
        break;
    case 0x4:
        if (m.v[x] != nn) {
            m.pc = static_cast<std::uint16_t>(m.pc + 2);
        }
        break;
    case 0x5:
        if (m.v[x] == m.v[y]) {
            m.pc = static_cast<std::uint16_t>(m.pc + 2);
        }
        break;
    case 0x6: m.v[x] = static_cast<std::uint8_t>(nn); break;
    case 0x7: m.v[x] = static_cast<std::uint8_t>(m.v[x] + nn); break;
    case 0x8: {
        const unsigned vx = m.v[x];
        const unsigned vy = m.v[y];
        // VF is written last, so that it ends as the flag, also when X is F.
        const auto setWithFlag = [&m, x](unsigned result, unsigned flag) {
            m.v[x] = static_cast<std::uint8_t>(result);
            m.v[0xF] = static_cast<std::uint8_t>(flag);
        };
        switch (word & 0xF) {
        case 0x0: m.v[x] = static_cast<std::uint8_t>(vy); break;
        case 0x1: m.v[x] = static_cast<std::uint8_t>(vx | vy); break;
        case 0x2: m.v[x] = static_cast<std::uint8_t>(vx & vy); break;
        case 0x3: m.v[x] = static_cast<std::uint8_t>(vx ^ vy); break;
        case 0x4: setWithFlag(vx + vy, vx + vy > 0xFF); break;
        case 0x5: setWithFlag(vx - vy, vx >= vy); break;
        case 0x6: setWithFlag(vx >> 1, vx & 1); break;
        case 0x7: setWithFlag(vy - vx, vy >= vx); break;
        case 0xE: setWithFlag(vx << 1, vx >> 7); break;
        default: break;
        }
        break;
    }
    case 0x9:
        if (m.v[x] != m.v[y]) {
            m.pc = static_cast<std::uint16_t>(m.pc + 2);
        }
        break;
    case 0xA: m.i = static_cast<std::uint16_t>(word & 0xFFF); break;
    case 0xB: m.pc = static_cast<std::uint16_t>((word & 0xFFF) + m.v[0]); break;
    default: break;
    }
    if (m.delayTimer != 0) {
        --m.delayTimer;
    }
    if (m.soundTimer != 0) {
        --m.soundTimer;
    }
}

// Reaches into the machine's private state, for the tests, the fuzzer and the benchmark only.
#pragma once

#include <array>
#include <cstdint>

#include "core/chip8.h"

struct Chip8Access {
    static std::uint16_t& programCounter(Chip8& c) { return c.programCounter; }
    static std::uint16_t& opcode(Chip8& c) { return c.opcode; }
    static std::uint16_t& indexRegister(Chip8& c) { return c.indexRegister; }
    static std::uint16_t& stackPointer(Chip8& c) { return c.stackPointer; }
    static std::array<std::uint8_t, 16>& registers(Chip8& c) { return c.registers; }
    static std::array<std::uint16_t, 16>& stack(Chip8& c) { return c.stack; }
    static std::array<std::uint8_t, 4096>& memory(Chip8& c) { return c.memory; }
    static std::uint8_t& delayTimer(Chip8& c) { return c.delayTimer; }
    static std::uint8_t& audioTimer(Chip8& c) { return c.audioTimer; }
};

// A machine with a program poked into its memory, and the helpers that the core tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <iostream>
#include <string>

#include "core/access/chip8_access.h"
#include "core/chip8.h"

// Runs the action with standard output captured and returns what it wrote, streams and printf alike.
template <typename Action> std::string CaptureOutput(Action&& action) {
    testing::internal::CaptureStdout();
    action();
    std::cout.flush();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

class MachineTest : public testing::Test {
protected:
    // Writes the instruction words from the address on, high byte first.
    void Program(std::initializer_list<std::uint16_t> words, unsigned address = 0x200) {
        for (const std::uint16_t word : words) {
            memory()[address++ & 0xFFF] = static_cast<std::uint8_t>(word >> 8);
            memory()[address++ & 0xFFF] = static_cast<std::uint8_t>(word & 0xFF);
        }
    }

    void Run(int cycles = 1) {
        for (int i = 0; i < cycles; ++i) {
            chip8.EmulateCycle();
        }
    }

    std::string RunCapturing(int cycles = 1) {
        return CaptureOutput([&] { Run(cycles); });
    }

    bool Lit(unsigned x, unsigned y) const { return chip8.gfx[y * 64 + x] == 1; }
    int LitCount() const {
        int count = 0;
        for (const std::uint8_t cell : chip8.gfx) {
            count += cell;
        }
        return count;
    }

    std::uint8_t& V(unsigned i) { return Chip8Access::registers(chip8)[i]; }
    std::uint16_t& pc() { return Chip8Access::programCounter(chip8); }
    std::uint16_t& index() { return Chip8Access::indexRegister(chip8); }
    std::uint16_t& sp() { return Chip8Access::stackPointer(chip8); }
    std::array<std::uint16_t, 16>& stack() { return Chip8Access::stack(chip8); }
    std::array<std::uint8_t, 4096>& memory() { return Chip8Access::memory(chip8); }
    std::uint8_t& delayTimer() { return Chip8Access::delayTimer(chip8); }
    std::uint8_t& audioTimer() { return Chip8Access::audioTimer(chip8); }

    Chip8 chip8;
};

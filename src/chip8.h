// The CHIP-8 machine: memory, registers, stack, timers, display buffer and keypad in one plain object.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class Chip8 {
public:
    Chip8();

    void EmulateCycle();
    bool LoadRom(const std::string& filePath);
    void ResetKeys();

    std::array<std::uint8_t, 64 * 32> gfx; // display, row by row; 1 lit, 0 dark
    std::array<std::uint8_t, 16> keys;     // keypad, by CHIP-8 key; 1 pressed, 0 released
    bool drawFlag;                         // gfx may have changed since the front end last presented it

private:
    void Initialize();
};

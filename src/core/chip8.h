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

    std::uint16_t programCounter;           // address of the next instruction word
    std::uint16_t opcode;                   // the instruction word fetched by the latest cycle
    std::uint16_t indexRegister;            // the address register I
    std::uint16_t stackPointer;             // return addresses on the stack, so also the next free entry
    std::array<std::uint8_t, 16> registers; // V0 to VF; VF doubles as the flag register
    std::array<std::uint16_t, 16> stack;    // return addresses of calls, oldest first
    std::array<std::uint8_t, 4096> memory;  // the whole address space, 0x000 to 0xFFF
    std::uint8_t delayTimer;                // counts down once per cycle while not 0
    std::uint8_t audioTimer;                // counts down once per cycle while not 0; beeps as it runs out

    // Steps of the instruction cycle.
    std::uint8_t& At(unsigned address);
    void Skip(bool condition);
    void Call(unsigned address);
    void Return();
    void SetWithFlag(unsigned x, unsigned result, unsigned flag);
    void AddToIndex(unsigned value);
    void DrawSprite(unsigned column, unsigned row, unsigned height);
    bool KeyPressed(unsigned key) const;
    bool WaitForKey(unsigned x);
    void StoreDigits(unsigned value);
    void StoreRegisters(unsigned x);
    void LoadRegisters(unsigned x);
    void ClearDisplay();
    void UnknownOpcode(const char* group);
    void StepTimers();

    friend struct Chip8Access; // defined only where tests, fuzzer and benchmark set up and read the state
};

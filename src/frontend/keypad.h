// The controller-to-keypad mapping.
#pragma once

#include <array>
#include <cstdint>

// Sets to 1 the keypad entry of every CHIP-8 key that one of `buttons` maps to. It never sets an entry
// to 0: the main loop releases keys with ResetKeys after each presented frame.
void mapKeypad(std::uint64_t buttons, std::array<std::uint8_t, 16>& keys);

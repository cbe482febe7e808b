#include "frontend/keypad.h"

#include "platform/api/runtime.h"

namespace {

struct KeyBinding {
    std::uint64_t buttons; // any of these sets the key
    std::uint8_t key;
};

// In this order. A D-pad direction is in two rows (its own bit and the composite direction), so it sets
// two keys; a stick direction is only in the composite and sets one.
constexpr std::array<KeyBinding, 16> kKeyBindings{{
    {KEY_DDOWN, 0x0},
    {KEY_DUP, 0x1},
    {KEY_DLEFT, 0x2},
    {KEY_DRIGHT, 0x3},
    {KEY_A, 0x4},
    {KEY_B, 0x5},
    {KEY_X, 0x6},
    {KEY_Y, 0x7},
    {KEY_L, 0x8},
    {KEY_R, 0x9},
    {KEY_ZL, 0xA},
    {KEY_ZR, 0xB},
    {KEY_LEFT, 0xC},
    {KEY_RIGHT, 0xD},
    {KEY_UP, 0xE},
    {KEY_DOWN, 0xF},
}};

} // namespace

void mapKeypad(std::uint64_t buttons, std::array<std::uint8_t, 16>& keys) {
    for (const KeyBinding& binding : kKeyBindings) {
        if (buttons & binding.buttons) {
            keys[binding.key] = 1;
        }
    }
}

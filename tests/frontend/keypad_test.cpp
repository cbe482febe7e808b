#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>

#include "frontend/keypad.h"
#include "platform/api/runtime.h"

namespace {

struct KeypadCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    std::uint64_t buttons;
    std::initializer_list<int> pressed; // the keys expected at 1; all others stay 0
};

// In these rows a D-pad direction sets two keys and a stick direction only the second of them.
// Copies of a case still point at the key lists stored with this table, so it needs static
// storage.
const KeypadCase kCases[] = {
    {"nothing", 0, {}},
    {"dpad_down", KEY_DDOWN, {0x0, 0xF}},
    {"dpad_up", KEY_DUP, {0x1, 0xE}},
    {"dpad_left", KEY_DLEFT, {0x2, 0xC}},
    {"dpad_right", KEY_DRIGHT, {0x3, 0xD}},
    {"left_stick_down", KEY_LSTICK_DOWN, {0xF}},
    {"left_stick_left", KEY_LSTICK_LEFT, {0xC}},
    {"right_stick_up", KEY_RSTICK_UP, {0xE}},
    {"right_stick_right", KEY_RSTICK_RIGHT, {0xD}},
    {"face_buttons", KEY_A | KEY_B | KEY_X | KEY_Y, {0x4, 0x5, 0x6, 0x7}},
    {"shoulders", KEY_L | KEY_R | KEY_ZL | KEY_ZR, {0x8, 0x9, 0xA, 0xB}},
    {"unmapped",
     KEY_PLUS | KEY_MINUS | KEY_LSTICK | KEY_RSTICK | KEY_SL | KEY_SR | KEY_TOUCH | (1ull << 40),
     {}},
    {"everything", ~0ull, {0x0, 0x1, 0x2, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xA, 0xB, 0xC, 0xD, 0xE, 0xF}},
};

class KeypadMapping : public testing::TestWithParam<KeypadCase> {};

TEST_P(KeypadMapping, SetsExactlyTheMappedKeys) {
    const KeypadCase& c = GetParam();
    std::array<std::uint8_t, 16> keys{};
    std::array<std::uint8_t, 16> expected{};
    for (int key : c.pressed) {
        expected[static_cast<std::size_t>(key)] = 1;
    }
    mapKeypad(c.buttons, keys);
    EXPECT_EQ(keys, expected);
}

// The case's name, which CTest's name takes in place of the case's number.
void PrintTo(const KeypadCase& c, std::ostream* os) {
    *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(Buttons, KeypadMapping, testing::ValuesIn(kCases));

TEST(KeypadMappingLifetime, NeverReleasesAKey) {
    std::array<std::uint8_t, 16> keys{};
    keys[0x4] = 1;
    keys[0x9] = 1;
    mapKeypad(KEY_DDOWN, keys);
    std::array<std::uint8_t, 16> expected{};
    expected[0x0] = expected[0x4] = expected[0x9] = expected[0xF] = 1;
    EXPECT_EQ(keys, expected);
}

} // namespace

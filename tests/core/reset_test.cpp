// The reset state of a new machine, the font in memory, and the keypad clear.
#include <algorithm>

#include "core/machine_test.h"

namespace {

using ResetTest = MachineTest;

// Every glyph takes five bytes, so digit F starts at 15 * 5 = 75 and the font ends at 80; from
// there to the end, the program area included, memory must be zero.
TEST_F(ResetTest, NewMachineIsResetWithTheFontAtZero) {
    EXPECT_EQ(pc(), 0x200);
    EXPECT_EQ(index(), 0);
    EXPECT_EQ(sp(), 0);
    EXPECT_EQ(Chip8Access::opcode(chip8), 0);
    EXPECT_EQ(delayTimer(), 0);
    EXPECT_EQ(audioTimer(), 0);
    EXPECT_TRUE(chip8.drawFlag);
    const auto zero = [](auto value) { return value == 0; };
    EXPECT_TRUE(std::all_of(chip8.gfx.begin(), chip8.gfx.end(), zero));
    EXPECT_TRUE(std::all_of(chip8.keys.begin(), chip8.keys.end(), zero));
    EXPECT_TRUE(std::all_of(stack().begin(), stack().end(), zero));
    for (unsigned i = 0; i < 16; ++i) {
        EXPECT_EQ(V(i), 0) << i;
    }

    const std::uint8_t glyph0[] = {0xF0, 0x90, 0x90, 0x90, 0xF0};
    const std::uint8_t glyphF[] = {0xF0, 0x80, 0xF0, 0x80, 0x80};
    EXPECT_TRUE(std::equal(glyph0, glyph0 + 5, memory().begin()));
    EXPECT_TRUE(std::equal(glyphF, glyphF + 5, memory().begin() + 75));
    EXPECT_TRUE(std::all_of(memory().begin() + 80, memory().end(), zero));
}

TEST_F(ResetTest, FontGlyphsDrawAsTheirDigits) {
    // Digit 1: a stem in the third column with a foot of three.
    V(0) = 1;
    Program({0xF029, 0xD005});
    Run(2);
    const char* expected[] = {"..#.", ".##.", "..#.", "..#.", ".###"};
    for (unsigned y = 0; y < 5; ++y) {
        for (unsigned x = 0; x < 4; ++x) {
            EXPECT_EQ(Lit(x + 1, y + 1), expected[y][x] == '#') << x << "," << y;
        }
    }
}

TEST_F(ResetTest, ResetKeysClearsOnlyTheKeypad) {
    // The keys, a cell, the draw flag and a register are moved off their reset values first, so a
    // ResetKeys that reset the whole machine would fail the checks below.
    chip8.keys.fill(1);
    chip8.gfx[100] = 1;
    chip8.drawFlag = false;
    V(3) = 0x33;
    chip8.ResetKeys();
    EXPECT_TRUE(std::all_of(chip8.keys.begin(), chip8.keys.end(), [](auto k) { return k == 0; }));
    EXPECT_EQ(chip8.gfx[100], 1);
    EXPECT_FALSE(chip8.drawFlag);
    EXPECT_EQ(V(3), 0x33);
    EXPECT_EQ(pc(), 0x200);
}

} // namespace

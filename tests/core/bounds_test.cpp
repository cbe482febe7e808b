// What the machine does where a program reaches past its arrays: addresses wrap to 12 bits, the stack
// is a ring of 16, keys above 0xF are not pressed.
#include <array>
#include <cstdint>

#include "core/machine_test.h"

namespace {

using BoundsTest = MachineTest;

TEST_F(BoundsTest, FetchAtTheLastByteWrapsToAddressZero) {
    // The low byte comes from address 0, the first font byte 0xF0.
    pc() = 0xFFF;
    memory()[0xFFF] = 0x61;
    Run();
    EXPECT_EQ(V(1), 0xF0);
    EXPECT_EQ(pc(), 0x1001);
}

TEST_F(BoundsTest, JumpWithOffsetKeepsTheFullCounterAndFetchesWrapped) {
    V(0) = 0xFF;
    Program({0xBFFF});
    Program({0x6123}, 0x0FE);
    Run();
    EXPECT_EQ(pc(), 0x10FE);
    Run();
    EXPECT_EQ(V(1), 0x23);
}

TEST_F(BoundsTest, SpriteRowsWrapPastTheLastByte) {
    memory()[0xFFF] = 0x80;
    index() = 0xFFF;
    Program({0xD002});
    Run();
    EXPECT_TRUE(Lit(0, 0));
    for (unsigned x = 0; x < 4; ++x) {
        EXPECT_TRUE(Lit(x, 1)) << x; // font byte 0xF0 at address 0
    }
    EXPECT_EQ(LitCount(), 5);
}

TEST_F(BoundsTest, DigitsAndRegisterCopiesWrapPastTheLastByte) {
    V(0) = 254;
    V(1) = 0x11;
    index() = 0xFFE;
    Program({0xF033});
    Run();
    EXPECT_EQ(memory()[0xFFE], 2);
    EXPECT_EQ(memory()[0xFFF], 5);
    EXPECT_EQ(memory()[0x000], 4);

    index() = 0xFFF;
    Program({0xF155, 0xF165}, 0x202);
    Run();
    EXPECT_EQ(memory()[0xFFF], 254);
    EXPECT_EQ(memory()[0x000], 0x11);
    EXPECT_EQ(index(), 0x1001);

    // I now lies past 0xFFF itself: the load reads 0x001 and 0x002.
    memory()[0x001] = 0xA1;
    memory()[0x002] = 0xA2;
    Run();
    EXPECT_EQ(V(0), 0xA1);
    EXPECT_EQ(V(1), 0xA2);
    EXPECT_EQ(index(), 0x1003);
}

TEST_F(BoundsTest, CallOnAFullStackOverwritesTheOldestEntry) {
    for (unsigned i = 0; i < 16; ++i) {
        stack()[i] = static_cast<std::uint16_t>(0x300 + 2 * i);
    }
    sp() = 16;
    Program({0x2400});
    Program({0x00EE}, 0x400);
    Run();
    EXPECT_EQ(sp(), 17);
    EXPECT_EQ(stack()[0], 0x200);
    EXPECT_EQ(stack()[1], 0x302);
    EXPECT_EQ(stack()[15], 0x31E);
    Run();
    EXPECT_EQ(sp(), 16);
    EXPECT_EQ(pc(), 0x202);
}

TEST_F(BoundsTest, ReturnOnAnEmptyStackTakesEntryFifteen) {
    stack()[15] = 0x345;
    Program({0x00EE});
    Program({0x2500}, 0x347);
    Run();
    EXPECT_EQ(pc(), 0x347);
    EXPECT_EQ(sp(), 0xFFFF);
    Run(); // a call at SP 0xFFFF writes entry 15 and brings SP back to 0
    EXPECT_EQ(stack()[15], 0x347);
    EXPECT_EQ(sp(), 0);
    EXPECT_EQ(pc(), 0x500);
}

TEST_F(BoundsTest, KeyAboveFIsNotPressed) {
    chip8.keys.fill(1);
    for (const std::uint8_t key : std::array<std::uint8_t, 3>{0x10, 0x15, 0xFF}) {
        SCOPED_TRACE(+key);
        V(1) = key;
        pc() = 0x200;
        Program({0xE19E, 0xE1A1});
        Run();
        EXPECT_EQ(pc(), 0x202);
        Run();
        EXPECT_EQ(pc(), 0x206);
    }
}

} // namespace

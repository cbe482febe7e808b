// The instruction cycle: decoding, the instruction table, the flag rules, key wait, random and timers.
#include <array>
#include <cstdint>
#include <set>

#include "core/machine_test.h"

namespace {

using InstructionTest = MachineTest;

TEST_F(InstructionTest, ClearWordsDarkenTheDisplayAndMoveOn) {
    // 0000 is what a program runs into past its last instruction.
    for (const std::uint16_t word : std::array<std::uint16_t, 3>{0x00E0, 0x0000, 0x0120}) {
        SCOPED_TRACE(testing::Message() << std::hex << word);
        chip8.gfx.fill(1);
        chip8.drawFlag = false;
        pc() = 0x200;
        Program({word});
        Run();
        EXPECT_EQ(LitCount(), 0);
        EXPECT_TRUE(chip8.drawFlag);
        EXPECT_EQ(pc(), 0x202);
    }
}

TEST_F(InstructionTest, CallThenReturnContinuesAfterTheCall) {
    // Every 0NNE returns, not only 00EE.
    for (const std::uint16_t ret : std::array<std::uint16_t, 2>{0x00EE, 0x0ABE}) {
        SCOPED_TRACE(testing::Message() << std::hex << ret);
        pc() = 0x200;
        Program({0x2300});
        Program({ret}, 0x300);
        Run();
        EXPECT_EQ(pc(), 0x300);
        EXPECT_EQ(sp(), 1);
        EXPECT_EQ(stack()[0], 0x200);
        Run();
        EXPECT_EQ(pc(), 0x202);
        EXPECT_EQ(sp(), 0);
    }
}

// 1NNN takes the address as it is; BNNN adds V0, here 0x300 + 0x10 = 0x310.
TEST_F(InstructionTest, JumpsSetTheCounter) {
    Program({0x1ABC});
    Run();
    EXPECT_EQ(pc(), 0xABC);

    pc() = 0x200;
    V(0) = 0x10;
    Program({0xB300});
    Run();
    EXPECT_EQ(pc(), 0x310);
}

// One word run at 0x200 with V1 as X and V2 as Y. A wantPc of 0x202 means no skip; 0x204 means the
// next word was passed over.
struct SkipCase {
    std::uint16_t word;
    std::uint8_t v1, v2;
    int pressedKey; // -1: none
    std::uint16_t wantPc;
};

TEST_F(InstructionTest, SkipsCompareRegistersAndKeys) {
    const SkipCase cases[] = {
        {0x3122, 0x22, 0, -1, 0x204},    {0x3122, 0x23, 0, -1, 0x202}, // skip if VX = NN
        {0x4122, 0x22, 0, -1, 0x202},    {0x4122, 0x23, 0, -1, 0x204}, // skip if VX != NN
        {0x5120, 0x07, 0x07, -1, 0x204}, {0x5120, 0x07, 0x08, -1, 0x202},
        {0x5121, 0x07, 0x07, -1, 0x204}, // N is ignored
        {0x9120, 0x07, 0x08, -1, 0x204}, {0x9120, 0x07, 0x07, -1, 0x202},
        {0x9127, 0x07, 0x08, -1, 0x204}, // N is ignored
        {0xE19E, 0x05, 0, 5, 0x204},     {0xE19E, 0x05, 0, 4, 0x202},
        {0xE1A1, 0x05, 0, 5, 0x202},     {0xE1A1, 0x05, 0, -1, 0x204},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word << " V1=" << +c.v1 << " V2=" << +c.v2);
        pc() = 0x200;
        V(1) = c.v1;
        V(2) = c.v2;
        chip8.ResetKeys();
        if (c.pressedKey >= 0) {
            chip8.keys[static_cast<std::size_t>(c.pressedKey)] = 1;
        }
        Program({c.word});
        Run();
        EXPECT_EQ(pc(), c.wantPc);
    }
}

// 0xFF + 1 leaves 0x00 in VB, and VF keeps its 0x55: 7XNN reports no carry, unlike 8XY4.
TEST_F(InstructionTest, LoadsAndAddsWrapWithoutFlag) {
    V(0xF) = 0x55;
    Program({0x6A42, 0x7A01, 0x6BFF, 0x7B01});
    Run(4);
    EXPECT_EQ(V(0xA), 0x43);
    EXPECT_EQ(V(0xB), 0x00);
    EXPECT_EQ(V(0xF), 0x55);
    EXPECT_EQ(pc(), 0x208);
}

struct AluCase {
    std::uint16_t word;
    std::uint8_t vx, vy, vf; // written VF first, then VX, then VY: with X or Y = F they are VF's value
    std::uint8_t wantVx, wantVf;
};

// For 8F24 with VF = 0xFF and V2 = 1, the sum leaves 0x00 and the flag 1 then replaces it. For
// 81F5, 0x10 - 0x05 = 0x0B; had the flag been stored first, the operand would be 1 and the result
// 0x0F. Subtraction sets VF to 1 when nothing is borrowed, equal operands included. The shifts
// work on VX alone: VY is 0xFF in the 812 rows and leaves no trace. The logic words keep VF at
// 0x55.
TEST_F(InstructionTest, ArithmeticTakesOperandsBeforeAndStoresTheFlagLast) {
    const AluCase cases[] = {
        // word    vx    vy    vf    VX    VF
        {0x8120, 0x11, 0x22, 0x55, 0x22, 0x55},
        {0x8121, 0x0C, 0x0A, 0x55, 0x0E, 0x55},
        {0x8122, 0x0C, 0x0A, 0x55, 0x08, 0x55},
        {0x8123, 0x0C, 0x0A, 0x55, 0x06, 0x55},
        {0x8124, 0xFF, 0x01, 0x55, 0x00, 0x01},
        {0x8124, 0x7F, 0x80, 0x55, 0xFF, 0x00},
        {0x8125, 0x42, 0x42, 0x55, 0x00, 0x01},
        {0x8125, 0x01, 0x02, 0x55, 0xFF, 0x00},
        {0x8125, 0x02, 0x01, 0x55, 0x01, 0x01},
        {0x8126, 0x03, 0xFF, 0x55, 0x01, 0x01},
        {0x8126, 0x02, 0xFF, 0x55, 0x01, 0x00},
        {0x8127, 0x02, 0x01, 0x55, 0xFF, 0x00},
        {0x8127, 0x01, 0x02, 0x55, 0x01, 0x01},
        {0x812E, 0x81, 0xFF, 0x55, 0x02, 0x01},
        {0x812E, 0x41, 0xFF, 0x55, 0x82, 0x00},
        // X = F: VF ends as the flag.
        {0x8F24, 0xFF, 0x01, 0xFF, 0x01, 0x01},
        {0x8F25, 0x05, 0x03, 0x05, 0x01, 0x01},
        {0x8F26, 0x05, 0x00, 0x05, 0x01, 0x01},
        {0x8F27, 0x03, 0x05, 0x03, 0x01, 0x01},
        {0x8F2E, 0x81, 0x00, 0x81, 0x01, 0x01},
        // Y = F: the operand is VF as it was before the instruction.
        {0x81F4, 0x10, 0x05, 0x05, 0x15, 0x00},
        {0x81F5, 0x10, 0x05, 0x05, 0x0B, 0x01},
        {0x81F7, 0x05, 0x10, 0x10, 0x0B, 0x01},
        // X = Y = F.
        {0x8FF4, 0x80, 0x80, 0x80, 0x01, 0x01},
        {0x8FF5, 0x80, 0x80, 0x80, 0x01, 0x01},
    };
    for (const AluCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word << " vx=" << +c.vx << " vy=" << +c.vy);
        const unsigned x = (c.word >> 8) & 0xF;
        const unsigned y = (c.word >> 4) & 0xF;
        pc() = 0x200;
        V(0xF) = c.vf;
        V(x) = c.vx;
        V(y) = c.vy;
        Program({c.word});
        Run();
        EXPECT_EQ(V(x), c.wantVx);
        EXPECT_EQ(V(0xF), c.wantVf);
        EXPECT_EQ(pc(), 0x202);
    }
}

struct IndexAddCase {
    std::uint16_t word;
    std::uint16_t index;
    std::uint8_t vx;
    std::uint16_t wantIndex;
    std::uint8_t wantVf;
};

// The limit for the flag is 0xFF, not the end of memory: 0x0F0 + 0x10 = 0x100 sets it, 0x0FF does
// not. It is judged on the sum before the wrap, since 0xFFFF + 2 ends as 0x0001 and still sets it.
TEST_F(InstructionTest, AddToIndexFlagsSumsAboveFF) {
    const IndexAddCase cases[] = {
        {0xF11E, 0x0F0, 0x10, 0x100, 1},
        {0xF11E, 0x0F0, 0x0F, 0x0FF, 0},
        {0xF11E, 0xFFFF, 0x02, 0x0001, 1}, // I wraps at 16 bits
        {0xFF1E, 0x0F0, 0x20, 0x110, 1},   // FF1E adds VF as it was before
    };
    for (const IndexAddCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word << " I=" << c.index << " VX=" << +c.vx);
        pc() = 0x200;
        index() = c.index;
        V(0xF) = 0x55;
        // Must follow the write to VF: for FF1E this is VF itself, and a leftover 0x55 would give
        // 0x145 instead of 0x110.
        V((c.word >> 8) & 0xF) = c.vx;
        Program({c.word});
        Run();
        EXPECT_EQ(index(), c.wantIndex);
        EXPECT_EQ(V(0xF), c.wantVf);
    }
}

// The font starts at address 0, so digit 0xA lies at 10 * 5 = 50 and 0xF at 15 * 5 = 75.
TEST_F(InstructionTest, FontAddressIsFiveBytesPerDigit) {
    V(1) = 0xA;
    V(2) = 0xF;
    Program({0xF129, 0xF229});
    Run();
    EXPECT_EQ(index(), 50);
    Run();
    EXPECT_EQ(index(), 75);
}

TEST_F(InstructionTest, DecimalDigitsGoToIndexWhichStays) {
    // Each row is the value, then its hundreds, tens and ones. Leading zeros are written too: 7
    // must replace the 2 and 5 that 254 left in memory.
    const std::uint8_t values[][4] = {{254, 2, 5, 4}, {7, 0, 0, 7}, {100, 1, 0, 0}};
    for (const auto& v : values) {
        SCOPED_TRACE(+v[0]);
        pc() = 0x200;
        index() = 0x300;
        V(1) = v[0];
        Program({0xF133});
        Run();
        EXPECT_EQ(memory()[0x300], v[1]);
        EXPECT_EQ(memory()[0x301], v[2]);
        EXPECT_EQ(memory()[0x302], v[3]);
        EXPECT_EQ(index(), 0x300);
    }
}

TEST_F(InstructionTest, StoreRegistersCopiesV0ToVxAndAdvancesIndex) {
    for (unsigned i = 0; i < 16; ++i) {
        V(i) = static_cast<std::uint8_t>(0xA0 + i);
    }
    index() = 0x300;
    Program({0xF055, 0xF355});
    Run();
    EXPECT_EQ(memory()[0x300], 0xA0);
    EXPECT_EQ(memory()[0x301], 0x00);
    EXPECT_EQ(index(), 0x301);
    Run();
    EXPECT_EQ(memory()[0x301], 0xA0);
    EXPECT_EQ(memory()[0x304], 0xA3);
    EXPECT_EQ(memory()[0x305], 0x00);
    EXPECT_EQ(index(), 0x305);
}

TEST_F(InstructionTest, LoadRegistersFillsV0ToVxVfIncluded) {
    for (unsigned i = 0; i < 16; ++i) {
        memory()[0x300 + i] = static_cast<std::uint8_t>(0xB0 + i);
    }
    // A marker just past X = 1: F165 must leave it alone.
    V(2) = 0x55;
    index() = 0x300;
    Program({0xF165});
    Run();
    EXPECT_EQ(V(0), 0xB0);
    EXPECT_EQ(V(1), 0xB1);
    EXPECT_EQ(V(2), 0x55);
    EXPECT_EQ(index(), 0x302);

    index() = 0x300;
    Program({0xFF65}, 0x202);
    Run();
    for (unsigned i = 0; i < 16; ++i) {
        EXPECT_EQ(V(i), 0xB0 + i) << i;
    }
    EXPECT_EQ(index(), 0x310);
}

// The draw runs from 0 to 0xFE and is then masked with NN. Were 0xFF as likely as any other byte,
// 2000 draws would miss it with a chance of about 0.0004, so its absence means something. Mask
// 0x00 leaves just 0, and mask 0x0F lets all 16 low values through.
TEST_F(InstructionTest, RandomIsBelowFFAndMasked) {
    std::set<int> seen[3];
    const std::uint16_t words[3] = {0xC1FF, 0xC100, 0xC10F};
    for (int i = 0; i < 2000; ++i) {
        for (int w = 0; w < 3; ++w) {
            pc() = 0x200;
            Program({words[w]});
            Run();
            seen[w].insert(V(1));
        }
    }
    EXPECT_EQ(seen[0].count(0xFF), 0u);
    EXPECT_GT(seen[0].size(), 200u); // drawn afresh each time, not a constant
    EXPECT_EQ(seen[1], std::set<int>{0});
    EXPECT_EQ(seen[2].size(), 16u);
    EXPECT_LE(*seen[2].rbegin(), 0x0F);
}

struct UnknownCase {
    std::uint16_t word;
    const char* line;
};

// An unknown word changes no register and does not move the counter, but its cycle still ticks the
// timers, so two cycles take the delay timer from 5 to 3. A key wait without a key holds them
// instead.
TEST_F(InstructionTest, UnknownWordsReportStayAndLetTimersRun) {
    const UnknownCase cases[] = {
        {0x0123, "Error: Unknown opcode [0x000]: 0x123\n"},
        {0x812F, "Error: Unknown opcode [0x8000]: 0x812F\n"},
        {0x8128, "Error: Unknown opcode [0x8000]: 0x8128\n"},
        {0xE19F, "Error: Unknown opcode [0xE000]: 0xE19F\n"},
        {0xF1FF, "Error: Unknown opcode [0xF000]: 0xF1FF\n"},
    };
    for (const UnknownCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word);
        pc() = 0x200;
        delayTimer() = 5;
        V(1) = 0x11;
        V(2) = 0x22;
        V(0xF) = 0x33;
        Program({c.word});
        // With the counter still at 0x200, the second cycle fetches the same word and prints the
        // same line again.
        EXPECT_EQ(RunCapturing(2), std::string(c.line) + c.line);
        EXPECT_EQ(pc(), 0x200);
        EXPECT_EQ(delayTimer(), 3);
        EXPECT_EQ(V(1), 0x11);
        EXPECT_EQ(V(2), 0x22);
        EXPECT_EQ(V(0xF), 0x33);
        EXPECT_EQ(Chip8Access::opcode(chip8), c.word);
    }
}

// With 3 and 7 both down, 7 is stored. A wait that finds a key is an ordinary cycle: the counter
// moves on and the delay timer ticks from 5 to 4.
TEST_F(InstructionTest, KeyWaitTakesTheHighestPressedKey) {
    V(1) = 0x42;
    delayTimer() = 5;
    chip8.keys[3] = 1;
    chip8.keys[7] = 1;
    Program({0xF10A, 0xF20A});
    Run();
    EXPECT_EQ(V(1), 7);
    EXPECT_EQ(pc(), 0x202);
    EXPECT_EQ(delayTimer(), 4);

    chip8.ResetKeys();
    chip8.keys[0] = 1;
    // Tells a stored key 0 from a register never written: key 0 must count as pressed, not as no
    // key.
    V(2) = 0x42;
    Run();
    EXPECT_EQ(V(2), 0);
    EXPECT_EQ(pc(), 0x204);
}

// The same word is run three times, as the counter stays. The sound timer starts at 1, so a single
// tick would also print a beep and break the check for empty output.
TEST_F(InstructionTest, KeyWaitWithoutKeyStaysAndHoldsTheTimers) {
    V(1) = 0x42;
    delayTimer() = 5;
    audioTimer() = 1;
    Program({0xF10A});
    EXPECT_EQ(RunCapturing(3), "");
    EXPECT_EQ(V(1), 0x42);
    EXPECT_EQ(pc(), 0x200);
    EXPECT_EQ(delayTimer(), 5);
    EXPECT_EQ(audioTimer(), 1);
}

// The tick comes after the instruction: FX15 loads 1 and the same cycle takes it to 0, which FX07
// then reads.
TEST_F(InstructionTest, DelayTimerCountsDownInTheCycleThatLoadsIt) {
    V(1) = 1;
    V(2) = 0x42;
    Program({0xF115, 0xF207});
    Run();
    EXPECT_EQ(delayTimer(), 0);
    Run();
    EXPECT_EQ(V(2), 0);

    // FX07 reads the timer before that cycle's tick.
    pc() = 0x202;
    delayTimer() = 5;
    Run();
    EXPECT_EQ(V(2), 5);
    EXPECT_EQ(delayTimer(), 4);
}

TEST_F(InstructionTest, SoundTimerBeepsOnceAsItRunsOut) {
    V(1) = 3;
    // 1202 at address 0x202 jumps to itself, an idle loop in which the timer can run out.
    Program({0xF118, 0x1202});
    EXPECT_EQ(RunCapturing(), "");
    EXPECT_EQ(audioTimer(), 2);
    EXPECT_EQ(RunCapturing(), "");
    EXPECT_EQ(audioTimer(), 1);
    // The beep belongs to the step from 1 to 0. Loading 3 ticks to 2 at once, so it sounds in the
    // third cycle; at 0 the timer stays silent.
    EXPECT_EQ(RunCapturing(), "Beep!\n");
    EXPECT_EQ(audioTimer(), 0);
    EXPECT_EQ(RunCapturing(3), "");

    // Loading 1 reaches 0 within the same cycle, so the beep comes at once.
    pc() = 0x200;
    V(1) = 1;
    EXPECT_EQ(RunCapturing(), "Beep!\n");
    EXPECT_EQ(audioTimer(), 0);
}

} // namespace

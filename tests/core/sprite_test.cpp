// The sprite draw: bit order, toggling and collision, and the wrapped start with clipped edges.
#include <utility>
#include <vector>

#include "core/machine_test.h"

namespace {

class SpriteTest : public MachineTest {
protected:
    // Draws the rows at (V1, V2) with D12N from I = 0x300.
    void Draw(std::uint8_t vx, std::uint8_t vy, const std::vector<std::uint8_t>& rows) {
        unsigned address = 0x300;
        for (const std::uint8_t row : rows) {
            memory()[address++] = row;
        }
        index() = 0x300;
        V(1) = vx;
        V(2) = vy;
        // Each call puts pc back and rewrites the word at 0x200, so one test can draw several
        // times on the same screen.
        pc() = 0x200;
        // The row count fills the low nibble, so at most 15 rows fit: 16 would give 0xD130 and
        // take y from V3.
        Program({static_cast<std::uint16_t>(0xD120 | rows.size())});
        Run();
    }
};

TEST_F(SpriteTest, BitSevenIsLeftmostAndADrawAgainDarkens) {
    chip8.drawFlag = false;
    V(0xF) = 0x55;
    // 0xA1 is 1010 0001, so the first row lights columns 10, 12 and 17, and 0x80 adds (10, 6). VF
    // starts at 0x55 to show that the draw itself writes the 0.
    Draw(10, 5, {0xA1, 0x80});
    EXPECT_EQ(V(0xF), 0);
    EXPECT_TRUE(chip8.drawFlag);
    EXPECT_EQ(LitCount(), 4);
    EXPECT_TRUE(Lit(10, 5));
    EXPECT_TRUE(Lit(12, 5));
    EXPECT_TRUE(Lit(17, 5));
    EXPECT_TRUE(Lit(10, 6));
    EXPECT_EQ(pc(), 0x202);

    Draw(10, 5, {0xA1, 0x80});
    EXPECT_EQ(V(0xF), 1);
    EXPECT_EQ(LitCount(), 0);
}

TEST_F(SpriteTest, CollisionOnlyWhenALitCellTurnsDark) {
    Draw(0, 0, {0x80});
    Draw(0, 0, {0x40});
    EXPECT_EQ(V(0xF), 0);
    // 0x60 covers columns 1 and 2: the lit one turns dark and sets VF, the dark one lights.
    Draw(0, 0, {0x60});
    EXPECT_EQ(V(0xF), 1);
    EXPECT_TRUE(Lit(0, 0));
    EXPECT_FALSE(Lit(1, 0));
    EXPECT_TRUE(Lit(2, 0));
}

TEST_F(SpriteTest, ZeroRowsDrawNothingButClearFlagAndSetDrawFlag) {
    chip8.gfx[0] = 1;
    chip8.drawFlag = false;
    V(0xF) = 1;
    Draw(0, 0, {});
    EXPECT_EQ(LitCount(), 1);
    EXPECT_EQ(V(0xF), 0);
    EXPECT_TRUE(chip8.drawFlag);
}

TEST_F(SpriteTest, CoordinatesAreReadBeforeTheFlagIsCleared) {
    V(0xF) = 10;
    V(2) = 3;
    memory()[0x300] = 0x80;
    index() = 0x300;
    // VF is x in the first draw and y in the second. Clearing it too early would put the pixels at
    // (0, 3) and (3, 0) instead of (10, 3) and (3, 7).
    Program({0xDF21, 0xD2F1});
    Run();
    EXPECT_TRUE(Lit(10, 3));
    V(0xF) = 7;
    Run();
    EXPECT_TRUE(Lit(3, 7));
    EXPECT_EQ(LitCount(), 2);
}

struct EdgeCase {
    std::uint8_t vx, vy;
    std::vector<std::uint8_t> rows;
    std::vector<std::pair<unsigned, unsigned>> lit;
};

TEST_F(SpriteTest, StartWrapsAndEdgesClip) {
    const EdgeCase cases[] = {
        {60, 0, {0xFF}, {{60, 0}, {61, 0}, {62, 0}, {63, 0}}},
        {0, 30, {0x80, 0x80, 0x80}, {{0, 30}, {0, 31}}},
        {62, 31, {0xFF, 0xFF}, {{62, 31}, {63, 31}}},
        {69, 35, {0x80}, {{5, 3}}},
        {128, 64, {0xC0}, {{0, 0}, {1, 0}}},
        {0xFF, 0xFF, {0xC0, 0xC0}, {{63, 31}}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "x=" << +c.vx << " y=" << +c.vy);
        // Without this, the last case would toggle off the cell (63, 31) that the third case lit,
        // and report a collision.
        chip8.gfx.fill(0);
        Draw(c.vx, c.vy, c.rows);
        EXPECT_EQ(LitCount(), static_cast<int>(c.lit.size()));
        for (const auto& [x, y] : c.lit) {
            EXPECT_TRUE(Lit(x, y)) << x << "," << y;
        }
        EXPECT_EQ(V(0xF), 0);
    }
}

TEST_F(SpriteTest, ClippedPixelsNeitherDrawNorCollide) {
    // Every cell lit except the 4 x 2 corner that the sprite can reach on screen.
    chip8.gfx.fill(1);
    for (unsigned y = 30; y < 32; ++y) {
        for (unsigned x = 60; x < 64; ++x) {
            chip8.gfx[y * 64 + x] = 0;
        }
    }
    // The eight dark cells light up, so all 2048 end lit. Pixels that wrapped would hit lit cells,
    // darken them and set VF.
    Draw(60, 30, {0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(V(0xF), 0);
    EXPECT_EQ(LitCount(), 64 * 32);
}

} // namespace

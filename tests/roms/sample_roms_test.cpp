// The sample card's ROMs, as the build assembled them, run on the real machine the way the main loop
// drives it: keys set before each instruction, cleared after each presented frame.
#include "core/chip8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint8_t kFont[16][5] = {
    {0xF0, 0x90, 0x90, 0x90, 0xF0}, {0x20, 0x60, 0x20, 0x20, 0x70}, {0xF0, 0x10, 0xF0, 0x80, 0xF0},
    {0xF0, 0x10, 0xF0, 0x10, 0xF0}, {0x90, 0x90, 0xF0, 0x10, 0x10}, {0xF0, 0x80, 0xF0, 0x10, 0xF0},
    {0xF0, 0x80, 0xF0, 0x90, 0xF0}, {0xF0, 0x10, 0x20, 0x40, 0x40}, {0xF0, 0x90, 0xF0, 0x90, 0xF0},
    {0xF0, 0x90, 0xF0, 0x10, 0xF0}, {0xF0, 0x90, 0xF0, 0x90, 0x90}, {0xE0, 0x90, 0xE0, 0x90, 0xE0},
    {0xF0, 0x80, 0x80, 0x80, 0xF0}, {0xE0, 0x90, 0x90, 0x90, 0xE0}, {0xF0, 0x80, 0xF0, 0x80, 0xF0},
    {0xF0, 0x80, 0xF0, 0x80, 0x80},
};

class SampleRom : public testing::Test {
protected:
    void SetUp() override { testing::internal::CaptureStdout(); }
    void TearDown() override {
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("Error:"), std::string::npos) << out.substr(0, 2000);
    }

    void load(const std::string& name) {
        ASSERT_TRUE(chip_.LoadRom(std::string(SAMPLE_ROMS_DIR) + "/" + name));
    }

    // Runs passes with the `held` keys down until `frames` frames have been presented, or until the
    // program runs 100000 instructions without presenting one. Returns the frames presented.
    int runFrames(int frames, const std::vector<int>& held = {}) {
        int presented = 0;
        int sinceLastFrame = 0;
        while (presented < frames && sinceLastFrame < 100000) {
            for (const int key : held) {
                chip_.keys[static_cast<std::size_t>(key)] = 1;
            }
            chip_.EmulateCycle();
            ++sinceLastFrame;
            if (chip_.drawFlag) {
                chip_.drawFlag = false;
                chip_.ResetKeys();
                ++presented;
                sinceLastFrame = 0;
            }
        }
        return presented;
    }

    bool lit(int x, int y) const { return chip_.gfx[static_cast<std::size_t>(y * 64 + x)] == 1; }

    int litCount(int x, int y, int width, int height) const {
        int count = 0;
        for (int row = y; row < y + height; ++row) {
            for (int col = x; col < x + width; ++col) {
                count += lit(col, row) ? 1 : 0;
            }
        }
        return count;
    }

    // The font digit shown in the 4 x 5 cells from (x, y), or -1 when they show none.
    int digitAt(int x, int y) const {
        for (int d = 0; d < 16; ++d) {
            bool same = true;
            for (int row = 0; row < 5; ++row) {
                for (int col = 0; col < 4; ++col) {
                    same = same && lit(x + col, y + row) == ((kFont[d][row] >> (7 - col) & 1) == 1);
                }
            }
            if (same) {
                return d;
            }
        }
        return -1;
    }

    Chip8 chip_;
};

// --- keypad tester ---

struct Place {
    int key;
    int x;
    int y;
};

// The hex keypad's layout: 1 2 3 C / 4 5 6 D / 7 8 9 E / A 0 B F.
std::vector<Place> keypadPlaces() {
    const int rows[4][4] = {
        {0x1, 0x2, 0x3, 0xC}, {0x4, 0x5, 0x6, 0xD}, {0x7, 0x8, 0x9, 0xE}, {0xA, 0x0, 0xB, 0xF}};
    std::vector<Place> places;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            places.push_back({rows[row][col], 12 + 12 * col, 1 + 8 * row});
        }
    }
    return places;
}

class KeypadRom : public SampleRom {
protected:
    // Every place shows the digit of exactly the keys in `shown`, and nothing else is lit but the bars.
    void expectShown(const std::vector<int>& shown) {
        int expectedLit = 16 * 4;
        for (const Place& p : keypadPlaces()) {
            const bool on = std::find(shown.begin(), shown.end(), p.key) != shown.end();
            EXPECT_EQ(digitAt(p.x, p.y), on ? p.key : -1) << "key " << p.key;
            EXPECT_EQ(litCount(p.x, p.y + 6, 4, 1), 4) << "bar of key " << p.key;
            if (on) {
                expectedLit += litCount(p.x, p.y, 4, 5);
            }
        }
        EXPECT_EQ(litCount(0, 0, 64, 32), expectedLit);
    }
};

TEST_F(KeypadRom, ShowsOnlyTheBarsWhileNoKeyIsPressed) {
    load("keypad.ch8");
    EXPECT_EQ(runFrames(60), 60);
    expectShown({});
}

TEST_F(KeypadRom, ShowsEachKeyAtItsPlaceWhileHeldAndRemovesItOnRelease) {
    load("keypad.ch8");
    runFrames(20);
    for (const Place& p : keypadPlaces()) {
        SCOPED_TRACE(testing::Message() << "key " << p.key);
        runFrames(4, {p.key});
        expectShown({p.key});
        runFrames(4, {p.key}); // still held: stays on
        expectShown({p.key});
        runFrames(4);
        expectShown({});
    }
}

TEST_F(KeypadRom, ShowsBothKeysOfADpadDirection) {
    load("keypad.ch8");
    runFrames(20);
    runFrames(4, {0x2, 0xC}); // D-pad left
    expectShown({0x2, 0xC});
    runFrames(4, {0xC}); // then only the stick
    expectShown({0xC});
}

// --- catch ---

class CatchRom : public SampleRom {
protected:
    // The paddle's left end: the first of the 7 lit cells of the bottom row, or -1.
    int paddleX() const {
        for (int x = 0; x <= 57; ++x) {
            if (lit(x, 31)) {
                return litCount(0, 31, 64, 1) == 7 && litCount(x, 31, 7, 1) == 7 ? x : -1;
            }
        }
        return -1;
    }
    // The falling dot's column, or -1 when the play field does not hold exactly one dot.
    int dotX() const {
        if (litCount(0, 6, 64, 25) != 1) {
            return -1;
        }
        for (int i = 6 * 64; i < 31 * 64; ++i) {
            if (chip_.gfx[static_cast<std::size_t>(i)] == 1) {
                return i % 64;
            }
        }
        return -1;
    }
    int score() const { return 100 * digitAt(0, 0) + 10 * digitAt(5, 0) + digitAt(10, 0); }
    int lives() const { return digitAt(60, 0); }
};

TEST_F(CatchRom, StartsWithScoreZeroThreeLivesAndACentredPaddle) {
    load("catch.ch8");
    runFrames(10);
    EXPECT_EQ(score(), 0);
    EXPECT_EQ(lives(), 3);
    EXPECT_EQ(paddleX(), 28);
    EXPECT_NE(dotX(), -1);
}

TEST_F(CatchRom, KeysCAndDSteerThePaddleToTheEdges) {
    load("catch.ch8");
    runFrames(10);
    runFrames(8, {0xD});
    EXPECT_EQ(paddleX(), 34); // three paddle steps in every four frames
    runFrames(100, {0xD});
    EXPECT_EQ(paddleX(), 57);
    runFrames(120, {0xC});
    EXPECT_EQ(paddleX(), 0);
}

TEST_F(CatchRom, APaddleThatFollowsTheDotCatchesEveryDot) {
    load("catch.ch8");
    runFrames(10);
    for (int frame = 0; frame < 3000; ++frame) {
        const int dot = dotX();
        const int paddle = paddleX();
        ASSERT_NE(paddle, -1);
        std::vector<int> held;
        if (dot != -1 && dot < paddle + 3) {
            held = {0xC};
        } else if (dot > paddle + 3) {
            held = {0xD};
        }
        ASSERT_EQ(runFrames(1, held), 1);
    }
    EXPECT_EQ(lives(), 3);
    EXPECT_GE(score(), 25); // a dot falls for about a hundred frames
}

TEST_F(CatchRom, ThreeMissesEndTheGameAndAKeyStartsANewOne) {
    load("catch.ch8");
    runFrames(10);
    runFrames(120, {0xC}); // park the paddle at the left, and miss (nearly) every dot
    for (int dots = 0; dots < 60 && lives() != 0; ++dots) {
        ASSERT_EQ(runFrames(100), 100);
    }
    ASSERT_EQ(lives(), 0);
    EXPECT_LT(runFrames(200), 200); // the pause, then it waits for a key without drawing
    EXPECT_EQ(lives(), 0);

    EXPECT_GE(runFrames(10, {0x4}), 1);
    EXPECT_EQ(lives(), 3);
    EXPECT_EQ(score(), 0);
}

} // namespace

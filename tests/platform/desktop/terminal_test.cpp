// The text console's reading of what is written to it.
#include "platform/desktop/terminal.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct Case {
    const char* name;
    std::string written;
    // Keys count from 0 while the escape sequences count from 1, so \x1b[16;10H writes to row 15
    // after nine blanks.
    std::map<int, std::string> rows; // every other row stays blank
};

// Three bytes in UTF-8 stand for one written byte, so an expected row can be longer in bytes than
// in columns.
const std::string B = "\u25a1"; // a byte shown as a box

// The literal holding \x1b and then c is split in two, because a hex escape would otherwise take
// the c as another digit.
const Case kCases[] = {
    {"cursor addressing counts from one", "\x1b[16;10HSelect\x1b[1;1Hx", {{0, "x"}, {15, "         Select"}}},
    {"zero is the first row and column", "\x1b[0;0Hx", {{0, "x"}}},
    {"larger values stop at the last row and column",
     "\x1b[99;999Hx\x1b[46;81Hy\x1b[123456789;2Hz",
     {{44, " z" + std::string(77, ' ') + "y"}}},
    {"a full row wraps to the next", "\x1b[1;79Habc", {{0, std::string(78, ' ') + "ab"}, {1, "c"}}},
    {"newline starts the next row", "ab\ncd", {{0, "ab"}, {1, "cd"}}},
    {"below the last row the console scrolls", "top\n\x1b[45;1Hlast\nnext", {{43, "last"}, {44, "next"}}},
    {"control characters are boxes", "a\x01\t\rb\x7f\xff", {{0, "a" + B + B + B + "b" + B + B}}},
    {"other sequences are boxes, byte by byte",
     "\x1b[2J|\x1b"
     "c|\x1b[H|\x1b[1;2X|\x1b[;5H|\x1b[1;H",
     {{0, B + B + B + "J|" + B + "c|" + B + B + "H|" + B + B + B + B + B + "X|" + B + B + ";5H|" + B + B + B +
              B + "H"}}},
    {"a sequence cut off at the end of a write is shown", "ab\x1b[5", {{0, "ab" + B + B + B}}},
};

class TerminalWrites : public ::testing::TestWithParam<Case> {};

TEST_P(TerminalWrites, ShowsWhatWasWritten) {
    Terminal console;
    console.Write(GetParam().written.data(), GetParam().written.size());
    std::string expected;
    // Every row is compared, so a stray character in a row the case doesn't list fails too.
    for (int row = 0; row < kTerminalRows; ++row) {
        const auto it = GetParam().rows.find(row);
        expected += (it != GetParam().rows.end() ? it->second : "") + "\n";
    }
    EXPECT_EQ(console.Text(), expected);
}

// GoogleTest finds this through the namespace of Case and prints the name in place of the raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, TerminalWrites, ::testing::ValuesIn(kCases));

TEST(TerminalClear, BlanksAndHomesTheCursor) {
    Terminal console;
    const std::string text = "\x1b[10;10Hsome text";
    console.Write(text.data(), text.size());
    console.Clear();
    console.Write("x", 1);
    // The x in column one of row 0 shows the cursor went home from row 10, and the 45 newlines are
    // one for each row.
    EXPECT_EQ(console.Text(), "x" + std::string(45, '\n'));
}

} // namespace

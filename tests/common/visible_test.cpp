#include "common/visible.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(Visible, ControlBytesBecomeEscapesAndTheRestIsKept) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"game.ch8", "game.ch8"},
        {"", ""},
        {"a\0b"s, "a\\x00b"}, // a NUL does not cut the text short
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"line\r\n", "line\\x0d\\x0a"},
        {"\x1f\x20\x7e\x7f", "\\x1f \x7e\\x7f"},
        {"caf\xc3\xa9 \xff\x80", "caf\xc3\xa9 \xff\x80"}, // UTF-8, and bytes that are none
        {"\\x41", "\\x41"},                               // an escape's look-alike stays as it is
    };
    for (const auto& c : cases) {
        EXPECT_EQ(visible(c.text), c.shown) << testing::PrintToString(c.text);
    }
}

// Every byte alone: the 32 control bytes and 0x7F as \x and two lower-case hex digits that read back
// as the byte, every other byte as itself.
TEST(Visible, EveryByteValue) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string shown = visible(byte);
        if (b < 0x20 || b == 0x7F) {
            ASSERT_EQ(shown.size(), 4U) << b;
            EXPECT_EQ(shown.substr(0, 2), "\\x") << b;
            EXPECT_EQ(shown.find_first_not_of("0123456789abcdef", 2), std::string::npos) << shown;
            EXPECT_EQ(std::stoi(shown.substr(2), nullptr, 16), b) << shown;
        } else {
            EXPECT_EQ(shown, byte) << b;
        }
    }
}

// For a title: what visible shows, and every byte outside a valid UTF-8 character escaped too.
TEST(VisibleUtf8, BytesOfNoCharacterBecomeEscapes) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"tab\there", "tab\\x09here"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae"},
        {"\xff\xfe.ch8", "\\xff\\xfe.ch8"},
        {"\x80"
         "a",
         "\\x80a"},                                              // a continuation byte alone
        {"\xc3", "\\xc3"},                                       // cut short at the end
        {"\xe2\x82z", "\\xe2\\x82z"},                            // cut short before another character
        {"\xc0\xaf \xe0\x80\xaf", "\\xc0\\xaf \\xe0\\x80\\xaf"}, // overlong forms of '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                     // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},            // past U+10FFFF
        {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},                // U+10FFFF itself
    };
    for (const auto& c : cases) {
        EXPECT_EQ(visibleUtf8(c.text), c.shown) << testing::PrintToString(c.text);
    }
}

} // namespace

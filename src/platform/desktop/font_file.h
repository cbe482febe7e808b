// A bitmap console font read from its file: PSF1 or PSF2, gzip-compressed or not, every size in it
// checked against the bytes there are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

inline constexpr int kPrintableCharacters = '~' - ' ' + 1;
inline constexpr int kLargestGlyph = 16; // pixels across and down

struct TerminalFont {
    int width = 0;
    int height = 0;
    // The printable characters' glyphs from ' ' on, a row a number: the top bit is the leftmost pixel.
    // A character the font has no glyph for stays blank.
    std::array<std::array<std::uint16_t, kLargestGlyph>, kPrintableCharacters> rows{};
};

// The font in `path`: a regular file, opened without waiting, of at most kLargestSettingFile before and after
// it is uncompressed. False with one line in error, naming the file and what is wrong with it.
bool readTerminalFont(const std::string& path, TerminalFont& font, std::string& error);

// The font in the bytes of a PSF file (uncompressed). False with what is wrong with them in why.
bool parseTerminalFont(std::span<const std::uint8_t> bytes, TerminalFont& font, std::string& why);

// The console font's file: PSF1 and PSF2, with and without a table of characters, and headers that
// promise more than the file holds.
#include "platform/desktop/font_file.h"
#include "platform/desktop/settings.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// A PSF1 font of 256 blank glyphs of 8 x height, with the glyph `glyph` drawn as rows of `row`.
Bytes psf1(std::uint8_t mode, std::uint8_t height, int glyph, std::uint8_t row) {
    Bytes bytes = {0x36, 0x04, mode, height};
    bytes.resize(static_cast<std::size_t>(4 + ((mode & 1) != 0 ? 512 : 256) * height));
    for (int y = 0; y < height; ++y) {
        bytes[static_cast<std::size_t>(4 + glyph * height + y)] = row;
    }
    return bytes;
}

// A PSF2 header for `count` glyphs of width x height, then the glyphs, blank.
Bytes psf2(std::uint32_t width, std::uint32_t height, std::uint32_t count, bool table) {
    const std::uint32_t stride = height * ((width + 7) / 8);
    Bytes bytes;
    put32(bytes, 0x864ab572);
    put32(bytes, 0);
    put32(bytes, 32);
    put32(bytes, table ? 1 : 0);
    put32(bytes, count);
    put32(bytes, stride);
    put32(bytes, height);
    put32(bytes, width);
    bytes.resize(32 + count * stride);
    return bytes;
}

const std::array<std::uint16_t, kLargestGlyph>& rowsOf(const TerminalFont& font, char c) {
    return font.rows[static_cast<std::size_t>(c - ' ')];
}

// Without a table a character is the glyph of its number; with one, the first glyph whose entry names
// it alone, a character inside a sequence naming none.
TEST(FontFile, EachCharacterGetsItsGlyph) {
    TerminalFont font;
    std::string why;
    ASSERT_TRUE(parseTerminalFont(psf1(0, 8, 'A', 0x81), font, why)) << why;
    EXPECT_EQ(font.width, 8);
    EXPECT_EQ(font.height, 8);
    EXPECT_EQ(rowsOf(font, 'A')[7], 0x8100);
    EXPECT_EQ(rowsOf(font, 'A')[8], 0) << "below the font's height";
    EXPECT_EQ(rowsOf(font, 'B')[0], 0);

    // Glyph 1 is 'A', and 'B' only inside a sequence; glyph 2 is 'e' after a character of two units.
    Bytes tabled = psf1(2, 8, 1, 0xFF);
    tabled[4 + 2 * 8] = 0x18;
    const std::uint16_t entries[] = {0xFFFF, 'A', 0xFFFE, 'B', 0x301, 0xFFFF, 0x4E2D, 'e', 0xFFFF};
    for (const std::uint16_t unit : entries) {
        tabled.push_back(static_cast<std::uint8_t>(unit));
        tabled.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    for (int glyph = 3; glyph < 256; ++glyph) {
        tabled.push_back(0xFF);
        tabled.push_back(0xFF);
    }
    ASSERT_TRUE(parseTerminalFont(tabled, font, why)) << why;
    EXPECT_EQ(rowsOf(font, 'A')[0], 0xFF00);
    EXPECT_EQ(rowsOf(font, 'B')[0], 0);
    EXPECT_EQ(rowsOf(font, 'e')[0], 0x1800);

    // Ten pixels wide, two bytes a row, its padding bits dropped; the table in UTF-8.
    Bytes wide = psf2(10, 4, 2, true);
    wide[32 + 8 + 3 * 2] = 0xFF;
    wide[32 + 8 + 3 * 2 + 1] = 0xFF;
    wide.insert(wide.end(), {0xFF, 0xC3, 0xA9, 'x', 0xFE, 'y', 0xFF});
    ASSERT_TRUE(parseTerminalFont(wide, font, why)) << why;
    EXPECT_EQ(font.width, 10);
    EXPECT_EQ(rowsOf(font, 'x')[3], 0xFFC0);
    EXPECT_EQ(rowsOf(font, 'y')[3], 0);
}

// The installed font, and a PSF2 one of console-setup's, read from their gzip-compressed files.
TEST(FontFile, ConsoleSetupsFontsAreRead) {
    const struct {
        std::string path;
        int width;
        int height;
    } fonts[] = {
        {kTerminalFontFile, 8, 8},
        {"/usr/share/consolefonts/Uni2-Terminus12x6.psf.gz", 6, 12},
    };
    for (const auto& f : fonts) {
        TerminalFont font;
        std::string error;
        ASSERT_TRUE(readTerminalFont(f.path, font, error)) << error;
        EXPECT_EQ(font.width, f.width) << f.path;
        EXPECT_EQ(font.height, f.height) << f.path;
        EXPECT_EQ(rowsOf(font, ' '), (std::array<std::uint16_t, kLargestGlyph>{})) << f.path;
        for (const char c : std::string("#AZaz09~")) {
            EXPECT_NE(rowsOf(font, c), (std::array<std::uint16_t, kLargestGlyph>{})) << f.path << ": " << c;
        }
    }
    TerminalFont font;
    std::string error;
    EXPECT_FALSE(readTerminalFont("/usr/share/consolefonts/Uni2-Terminus32x16.psf.gz", font, error));
    EXPECT_EQ(error,
              "cannot read the console font /usr/share/consolefonts/Uni2-Terminus32x16.psf.gz: its glyphs "
              "of 16 x 32 pixels do not fit a cell of 16 x 16");
}

Bytes with32(Bytes bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return bytes;
}

// Every size that a header gives is checked against the bytes there are (the address sanitizer's build
// sees any read past them).
TEST(FontFile, ABrokenHeaderIsRefusedWithWhatIsWrong) {
    const Bytes good2 = psf2(8, 8, 4, false);
    Bytes cutTable = psf1(2, 8, 0, 0);
    cutTable.insert(cutTable.end(), {'A', 0, 0xFF, 0xFF, 'B'});
    const struct {
        const char* name;
        Bytes bytes;
        std::string why;
    } cases[] = {
        {"empty", {}, "not a PSF font"},
        {"another format", {'P', 'K', 3, 4}, "not a PSF font"},
        {"PSF1 header cut", {0x36, 0x04, 0}, "its header is cut short"},
        {"PSF1 mode unknown", psf1(8, 8, 0, 0), "its mode 8 is unknown"},
        {"PSF1 glyphs of no height", psf1(0, 0, 0, 0),
         "its glyphs of 8 x 0 pixels do not fit a cell of 16 x 16"},
        {"PSF1 glyphs too tall", psf1(0, 17, 0, 0),
         "its glyphs of 8 x 17 pixels do not fit a cell of 16 x 16"},
        {"PSF1 of 512 glyphs holding 256", with32(psf1(0, 8, 0, 0), 0, 0x08010436),
         "its glyphs run past the end of the file"},
        {"PSF1 table cut", cutTable, "its table of characters is cut short"},
        {"PSF2 header cut", Bytes(good2.begin(), good2.begin() + 31), "its header is cut short"},
        {"PSF2 version unknown", with32(good2, 4, 1), "its version 1 is unknown"},
        {"PSF2 header past the end", with32(good2, 8, 0xFFFFFFFF),
         "its header's size 4294967295 does not fit the file"},
        {"PSF2 header too small", with32(good2, 8, 31), "its header's size 31 does not fit the file"},
        {"PSF2 glyphs too wide", psf2(17, 8, 1, false),
         "its glyphs of 17 x 8 pixels do not fit a cell of 16 x 16"},
        {"PSF2 glyphs of no width", psf2(0, 8, 1, false),
         "its glyphs of 0 x 8 pixels do not fit a cell of 16 x 16"},
        {"PSF2 glyph size disagrees", with32(good2, 20, 9), "its glyph size of 9 bytes is not 8 x 8 pixels"},
        {"PSF2 no glyph", psf2(8, 8, 0, false), "its count of 0 glyphs is out of bounds"},
        {"PSF2 glyphs beyond any font", with32(good2, 16, 0xFFFFFFFF),
         "its count of 4294967295 glyphs is out of bounds"},
        {"PSF2 more glyphs than held", with32(good2, 16, 5), "its glyphs run past the end of the file"},
        {"PSF2 table missing", psf2(8, 8, 4, true), "its table of characters is cut short"},
        {"PSF2 of glyphs below the space", psf2(8, 8, 32, false),
         "it draws none of the printable characters"},
        {"PSF1 of blank glyphs", psf1(0, 8, 'A', 0), "it draws none of the printable characters"},
        {"PSF1 drawing the space alone", psf1(0, 8, ' ', 0xFF), "it draws none of the printable characters"},
    };
    for (const auto& c : cases) {
        TerminalFont font;
        std::string why;
        EXPECT_FALSE(parseTerminalFont(c.bytes, font, why)) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
}

// The bytes as one gzip member.
Bytes gzipped(const Bytes& bytes) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
              Z_OK);
    Bytes out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A file of gzip members one after the other, as `cat a.gz b.gz` makes, is the font their bytes make
// together, as zcat reads it; one cut inside its second member is cut short.
TEST(FontFile, AGzipFileOfSeveralMembersIsReadWhole) {
    const Bytes font = psf1(0, 8, '~', 0x81);
    Bytes joined = gzipped(Bytes(font.begin(), font.begin() + 1000));
    const std::size_t first = joined.size();
    const Bytes second = gzipped(Bytes(font.begin() + 1000, font.end()));
    joined.insert(joined.end(), second.begin(), second.end());

    const TempFolder folder("font");
    const auto write = [&folder](const char* name, const Bytes& bytes, std::size_t size) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
        return (folder / name).string();
    };
    TerminalFont read;
    std::string error;
    EXPECT_TRUE(readTerminalFont(write("joined.psf.gz", joined, joined.size()), read, error)) << error;
    EXPECT_EQ(rowsOf(read, '~')[7], 0x8100);

    const std::string cut = write("cut.psf.gz", joined, first + second.size() / 2);
    EXPECT_FALSE(readTerminalFont(cut, read, error));
    EXPECT_EQ(error, "cannot read the console font " + cut + ": its compressed data is cut short");
}

// A file of the kernel's gives 0 as its size, whatever it holds: said as such, not as a file that grew.
TEST(FontFile, AFileOfNoSizeKnownIsSaidToBeOne) {
    TerminalFont font;
    std::string error;
    EXPECT_FALSE(readTerminalFont("/proc/self/status", font, error));
    EXPECT_EQ(error,
              "cannot read the console font /proc/self/status: a file made as it is read, whose size is "
              "not known beforehand");
}

} // namespace

#include "platform/desktop/font_file.h"

#include "common/bounded_read.h"
#include "common/visible.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Far more than any console font: the largest of console-setup's is under 40 KiB uncompressed.
constexpr std::int64_t kLargestFile = kLargestSettingFile;
// Inclusive. PSF1 has 256 or 512 glyphs, so only the 32-bit count of a PSF2 header can pass it.
constexpr std::uint32_t kMostGlyphs = 1 << 16;

struct Free {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
};
using Bytes = std::unique_ptr<std::uint8_t[], Free>;

// Null when memory runs out, which callers must test; the bytes start uninitialised.
Bytes allocate(std::int64_t size) {
    return Bytes(static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(size))));
}

bool fail(std::string& why, std::string what) {
    why = std::move(what);
    return false;
}

// The caller must have checked that four bytes exist from `at`. The bytes 72 b5 4a 86 read as
// 0x864ab572.
std::uint32_t le32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Where the glyphs lie in the file, and the table of the characters each one draws.
struct Layout {
    int width = 0;
    int height = 0;
    std::uint64_t first = 0;  // the first glyph's offset
    std::uint32_t count = 0;  // glyphs
    // Each row is padded to whole bytes, so this is the height times one or two.
    std::uint64_t stride = 0; // bytes a glyph
    bool table = false;       // the characters follow the glyphs, one entry a glyph
    bool wide = false;        // PSF2: the table in UTF-8, else in 16-bit units
};

bool psf1Layout(std::span<const std::uint8_t> bytes, Layout& layout, std::string& why) {
    if (bytes.size() < 4) {
        return fail(why, "its header is cut short");
    }
    const std::uint8_t mode = bytes[2];
    // Only the three low bits are known. Mode 5, for example, gives 512 glyphs (bit 0) and a table
    // (bit 2).
    if (mode > 7) {
        return fail(why, "its mode " + std::to_string(mode) + " is unknown");
    }
    if (bytes[3] < 1 || bytes[3] > kLargestGlyph) {
        return fail(why,
                    "its glyphs of 8 x " + std::to_string(bytes[3]) + " pixels do not fit a cell of 16 x 16");
    }
    layout.width = 8;
    layout.height = bytes[3];
    layout.first = 4;
    layout.count = (mode & 1) != 0 ? 512 : 256;
    layout.stride = bytes[3];
    layout.table = (mode & 6) != 0;
    return true;
}

bool psf2Layout(std::span<const std::uint8_t> bytes, Layout& layout, std::string& why) {
    // The fields read below end at byte 31, so this check must precede them all.
    if (bytes.size() < 32) {
        return fail(why, "its header is cut short");
    }
    const std::uint32_t headerSize = le32(bytes, 8);
    if (le32(bytes, 4) != 0) {
        return fail(why, "its version " + std::to_string(le32(bytes, 4)) + " is unknown");
    }
    // A header longer than 32 bytes is accepted, and the glyphs start where it says it ends.
    if (headerSize < 32 || headerSize > bytes.size()) {
        return fail(why, "its header's size " + std::to_string(headerSize) + " does not fit the file");
    }
    const std::uint32_t width = le32(bytes, 28);
    const std::uint32_t height = le32(bytes, 24);
    // Comes before the casts to int and the product below, which these limits keep from
    // overflowing.
    if (width == 0 || height == 0 || width > kLargestGlyph || height > kLargestGlyph) {
        return fail(why, "its glyphs of " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels do not fit a cell of 16 x 16");
    }
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    layout.first = headerSize;
    layout.count = le32(bytes, 16);
    layout.stride = le32(bytes, 20);
    // A glyph 12 pixels wide and 16 high takes (12 + 7) / 8 = 2 bytes a row, so 32 bytes.
    if (layout.stride != height * ((width + 7) / 8)) {
        return fail(why, "its glyph size of " + std::to_string(layout.stride) + " bytes is not " +
                             std::to_string(width) + " x " + std::to_string(height) + " pixels");
    }
    layout.table = (le32(bytes, 12) & 1) != 0;
    layout.wide = true;
    return true;
}

bool layoutOf(std::span<const std::uint8_t> bytes, Layout& layout, std::string& why) {
    const bool psf1 = bytes.size() >= 2 && bytes[0] == 0x36 && bytes[1] == 0x04;
    const bool psf2 = bytes.size() >= 4 && le32(bytes, 0) == 0x864ab572;
    if (!psf1 && !psf2) {
        return fail(why, "not a PSF font");
    }
    if (!(psf1 ? psf1Layout(bytes, layout, why) : psf2Layout(bytes, layout, why))) {
        return false;
    }
    if (layout.count == 0 || layout.count > kMostGlyphs) {
        return fail(why, "its count of " + std::to_string(layout.count) + " glyphs is out of bounds");
    }
    // Computed in 64 bits, where the bounded count and stride cannot wrap. The table and the glyph
    // pointers rely on this check.
    if (layout.first + layout.count * layout.stride > bytes.size()) {
        return fail(why, "its glyphs run past the end of the file");
    }
    return true;
}

// The glyph each printable character is drawn with, -1 for none: without a table, the glyph of its own
// number; with one, the first glyph whose entry names it alone (sequences of characters are skipped).
bool glyphsOf(std::span<const std::uint8_t> bytes, const Layout& layout,
              std::array<std::int64_t, kPrintableCharacters>& glyphOf, std::string& why) {
    glyphOf.fill(-1);
    if (!layout.table) {
        // A font of 50 glyphs covers only ' ' (32) to '1' (49); the rest stay at -1.
        for (std::uint32_t c = ' '; c <= '~' && c < layout.count; ++c) {
            glyphOf[c - ' '] = c;
        }
        return true;
    }
    const std::size_t unit = layout.wide ? 1 : 2;
    const std::uint32_t entryEnd = layout.wide ? 0xFF : 0xFFFF;
    const std::uint32_t sequences = layout.wide ? 0xFE : 0xFFFE;
    std::size_t at = layout.first + layout.count * layout.stride;
    for (std::uint32_t glyph = 0; glyph < layout.count; ++glyph) {
        bool inSequences = false;
        for (;;) {
            // `at` never exceeds the size, so the unsigned subtraction cannot wrap. A table that
            // ends early rejects the font, even if every printable character was already found.
            if (bytes.size() - at < unit) {
                return fail(why, "its table of characters is cut short");
            }
            // UTF-8 is compared byte by byte without decoding: the bytes of a longer character are
            // all 0x80 or above, so none passes for a printable one.
            const std::uint32_t value =
                unit == 1 ? bytes[at] : bytes[at] | static_cast<std::uint32_t>(bytes[at + 1]) << 8;
            at += unit;
            if (value == entryEnd) {
                break;
            }
            if (value == sequences) {
                inSequences = true;
            } else if (!inSequences && value >= ' ' && value <= '~' && glyphOf[value - ' '] < 0) {
                glyphOf[value - ' '] = glyph;
            }
        }
    }
    return true;
}

// A gzip file's bytes uncompressed into out, at most kLargestFile of them. A file of several members, as
// gzip writes for files joined one after the other, is read as the members' bytes one after the other.
bool gunzip(std::span<const std::uint8_t> in, Bytes& out, std::size_t& length, std::string& why) {
    out = allocate(kLargestFile);
    z_stream stream{};
    if (out == nullptr || inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        return fail(why, "not enough memory");
    }
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = out.get();
    stream.avail_out = static_cast<uInt>(kLargestFile);
    int result = inflate(&stream, Z_FINISH);
    while (result == Z_STREAM_END && stream.avail_in > 0) {
        result = inflateReset(&stream) == Z_OK ? inflate(&stream, Z_FINISH) : Z_STREAM_ERROR;
    }
    length = static_cast<std::size_t>(kLargestFile) - stream.avail_out;
    inflateEnd(&stream);
    if (result == Z_STREAM_END) {
        return true;
    }
    if (result == Z_MEM_ERROR) {
        return fail(why, "not enough memory");
    }
    if (result == Z_BUF_ERROR && stream.avail_out == 0) {
        return fail(why, std::string("larger than ") + kLargestSettingFileSize + " uncompressed");
    }
    return fail(why,
                result == Z_BUF_ERROR ? "its compressed data is cut short" : "its compressed data is broken");
}

} // namespace

bool parseTerminalFont(std::span<const std::uint8_t> bytes, TerminalFont& font, std::string& why) {
    Layout layout;
    std::array<std::int64_t, kPrintableCharacters> glyphOf{};
    if (!layoutOf(bytes, layout, why) || !glyphsOf(bytes, layout, glyphOf, why)) {
        return false;
    }
    font = TerminalFont{};
    font.width = layout.width;
    font.height = layout.height;
    const auto rowBytes = static_cast<std::size_t>((layout.width + 7) / 8);
    const auto pixels = static_cast<std::uint16_t>(0xFFFF << (kLargestGlyph - layout.width));
    for (std::size_t c = 0; c < glyphOf.size(); ++c) {
        if (glyphOf[c] < 0) {
            continue;
        }
        const std::uint8_t* glyph =
            bytes.data() + layout.first + static_cast<std::uint64_t>(glyphOf[c]) * layout.stride;
        for (std::size_t y = 0; y < static_cast<std::size_t>(layout.height); ++y) {
            const std::uint8_t* row = glyph + y * rowBytes;
            const auto bits = static_cast<std::uint16_t>(row[0] << 8 | (rowBytes > 1 ? row[1] : 0));
            font.rows[c][y] = bits & pixels;
        }
    }
    // A font that draws no printable character but the space would leave the picker black.
    const auto blank = [](const auto& rows) { return rows == std::array<std::uint16_t, kLargestGlyph>{}; };
    if (std::all_of(font.rows.begin() + 1, font.rows.end(), blank)) {
        return fail(why, "it draws none of the printable characters");
    }
    return true;
}

bool readTerminalFont(const std::string& path, TerminalFont& font, std::string& error) {
    // What the file holds, and a byte past it to see a file that changed while it was read.
    Bytes file;
    const ReadResult read = readBounded(path.c_str(), kLargestFile, [&](std::int64_t size) {
        file = allocate(size + 1);
        return file != nullptr
                   ? std::span<char>(reinterpret_cast<char*>(file.get()), static_cast<std::size_t>(size) + 1)
                   : std::span<char>();
    });
    std::string why;
    switch (read.outcome) {
    case ReadOutcome::Read: break;
    case ReadOutcome::NotRegularFile:
    case ReadOutcome::Grew:
    case ReadOutcome::MadeAsRead: why = readOutcomeText(read.outcome); break;
    case ReadOutcome::TooLarge: why = std::string("larger than ") + kLargestSettingFileSize; break;
    default: why = std::strerror(read.error); break;
    }
    if (why.empty() && file == nullptr) {
        why = "not enough memory";
    }
    std::span<const std::uint8_t> bytes(file.get(), read.length);
    Bytes uncompressed;
    if (why.empty() && bytes.size() >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b) {
        std::size_t length = 0;
        if (gunzip(bytes, uncompressed, length, why)) {
            bytes = std::span<const std::uint8_t>(uncompressed.get(), length);
        }
    }
    if (why.empty() && parseTerminalFont(bytes, font, why)) {
        return true;
    }
    error = "cannot read the console font " + visible(path) + ": " + why;
    return false;
}

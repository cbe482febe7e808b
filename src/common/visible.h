// The visible form of outside text (a file name, a line of a file) for a terminal or the picker's
// console, and for a window's title, which must be UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace visible_detail {

inline void escape(std::string& shown, unsigned char byte) {
    constexpr char kHex[] = "0123456789abcdef";
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0xF];
}

inline bool control(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

// The length of the UTF-8 character that starts text[at], or 0 where no valid one does: a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate, past U+10FFFF.
inline std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80; // the bounds of the second byte, the others being 0x80 to 0xBF
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    if (length == 0 || at + length > text.size() || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

} // namespace visible_detail

// Each control byte (below 0x20, and 0x7F) becomes \xHH, so that the text can neither move the
// cursor nor send a terminal a command, and a NUL does not cut it short; every other byte is kept.
inline std::string visible(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (visible_detail::control(byte)) {
            visible_detail::escape(shown, byte);
        } else {
            shown += c;
        }
    }
    return shown;
}

// As visible, and each byte that is not part of a valid UTF-8 character becomes \xHH too: the
// result is valid UTF-8, which a window's title has to be.
inline std::string visibleUtf8(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = byte < 0x80 ? 1 : visible_detail::utf8Length(text, at);
        if (length == 0 || visible_detail::control(byte)) {
            visible_detail::escape(shown, byte);
            ++at;
        } else {
            shown.append(text.substr(at, length));
            at += length;
        }
    }
    return shown;
}

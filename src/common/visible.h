// The visible form of outside text (a file name, a line of a file) for a terminal or the picker's
// console.
#pragma once

#include <string>
#include <string_view>

// Each control byte (below 0x20, and 0x7F) becomes \xHH, so that the text can neither move the
// cursor nor send a terminal a command, and a NUL does not cut it short; every other byte is kept.
inline std::string visible(std::string_view text) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xF];
        } else {
            shown += c;
        }
    }
    return shown;
}

// Reads arbitrary bytes as a console font's file, uncompressed, as the picker would at its start: what
// is refused must be refused without a read outside the bytes.
#include "platform/desktop/font_file.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TerminalFont font;
    std::string why;
    if (parseTerminalFont(std::span<const std::uint8_t>(data, size), font, why) != why.empty()) {
        __builtin_trap(); // a font read carries no reason, and a refusal always one
    }
    return 0;
}

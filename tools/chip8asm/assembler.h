// Turns CHIP-8 assembly source into ROM bytes. The language is described in README.md beside this file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct AssemblyResult {
    std::vector<std::uint8_t> bytes; // the ROM image, loaded at 0x200; empty when there is an error
    int errorLine = 0;               // 1-based line of the first error, 0 when there is none
    std::string errorMessage;
};

AssemblyResult assemble(std::string_view source);

// The ROM picker: a text-console list of the card's ROM folder, one entry at a time.
#pragma once

#include <cstddef>
#include <cstdint>

// The size of main's ROM path buffer: at most 254 characters and the terminating NUL.
inline constexpr std::size_t kRomPathSize = 255;

// Lets the user choose an entry; leaves its path (or the picker's message) in curFile, which holds
// kRomPathSize bytes.
void getFile(char* curFile);

// Selects the entry at position curIndex into curFile; returns the new index.
std::int32_t getInd(char* curFile, std::int32_t curIndex);

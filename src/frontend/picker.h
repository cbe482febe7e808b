// The ROM picker: a text-console list of the card's ROM folder, one entry at a time.
#pragma once

#include <cstdint>

// Lets the user choose an entry; leaves its path (or the picker's message) in curFile, which holds
// at least 255 bytes.
void getFile(char* curFile);

// Selects the entry at position curIndex into curFile; returns the new index.
std::int32_t getInd(char* curFile, std::int32_t curIndex);

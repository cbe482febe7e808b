/*
 * Default construction runs Initialize, before a caller can load or step.
 */
#include "chip8.h"

Chip8::Chip8() { Initialize(); }
void Chip8::EmulateCycle() {}
bool Chip8::LoadRom(const std::string&) { return false; }
void Chip8::ResetKeys() {}
void Chip8::Initialize() {}

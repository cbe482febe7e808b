// The input script: which buttons are held from which frame on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptStep {
    std::int64_t frame = 0;
    std::uint64_t held = 0;
};

struct InputScript {
    std::vector<ScriptStep> steps; // ascending frames
    std::int64_t quitFrame = -1;   // from this frame on the loop check says stop; -1: never

    std::uint64_t heldAt(std::int64_t frame) const;
};

// A frame number as a script or a setting writes it: 1 to 12 decimal digits, no sign and no space.
bool parseFrame(const std::string& word, std::int64_t& frame);

// Parses the script's text into script. On a bad line, returns false and sets error to one line
// naming it.
bool parseInputScript(const std::string& text, InputScript& script, std::string& error);

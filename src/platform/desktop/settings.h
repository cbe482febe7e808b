// The desktop layer's automation settings: read from the environment at the layer's first use, or
// set in-process by tests and desktop tools.
#pragma once

#include "platform/desktop/font_file.h"
#include "platform/desktop/script.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct Settings {
    std::string sdCardRoot =
        "card"; // the card's folder as a path prefix: without the slashes it may end with
    bool virtualClock = false;
    InputScript script;
    std::vector<std::int64_t> captureFrames; // ascending
    bool captureAtExit = false;
    std::string captureDir = ".";
    std::string terminalFont = kTerminalFontFile;
    std::string terminalTextPath;
    std::FILE* terminalText = nullptr; // open from the start of the run when terminalTextPath is set
};

// The settings, read from the environment at the first call.
Settings& settings();

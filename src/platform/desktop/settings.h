// The desktop layer's automation settings: read from the environment at the layer's first use, or
// set in-process by tests and desktop tools.
#pragma once

#include "platform/desktop/script.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The font the console is drawn with unless CHIP8_CONSOLE_FONT names another: console-setup's VGA font of
// 8 x 8 pixels, drawn at twice its size.
inline constexpr char kTerminalFontFile[] = "/usr/share/consolefonts/Uni2-VGA8.psf.gz";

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

// What the layer's tests, and the benchmarks, reach into: the settings set in-process, the end of each
// displayed frame, and the picker terminal's text, shown and captured.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

void desktopSetSdCardRoot(const char* folder);
void desktopUseVirtualClock(bool on);
// Replaces the input script by the one in text; on a bad line, writes it to standard error, keeps
// the script it had and returns false.
bool desktopSetInputScript(const char* text);

// Called at the end of every displayed frame with its frame number, after its captures.
void desktopSetFrameHook(void (*hook)(std::int64_t frame));

// The terminal's text grid, as in the console text capture: 45 lines, each without its trailing
// blanks, a byte shown as a box written as "\u25a1".
std::string desktopTerminalText();

struct TextCapture {
    std::int64_t frame;
    std::string text;
};
// While on, every console text shown at the end of a displayed frame that differs from the previous
// one is kept.
void desktopCaptureText(bool on);
const std::vector<TextCapture>& desktopTextCaptures();

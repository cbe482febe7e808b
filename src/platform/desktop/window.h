// The picker's window: its framebuffer, with the text console drawn on it, scaled to fit.
#pragma once

#include <string>

// The console's text grid, as in the console text capture: 45 lines, each without its trailing
// blanks, a byte shown as a box written as "\u25a1".
std::string desktopConsoleText();

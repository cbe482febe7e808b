// What the picker's window shows: the terminal, scaled to fit, and standard output directed to the
// terminal while it is up. The window itself is the windows unit's.
#pragma once

struct PrintConsole;
struct Terminal;

// Makes the canvas (the terminal's font), starts SDL's video and makes the window, full screen; once. A
// failure is one line on standard error and the end of the program.
void openPickerWindow();
// Makes the canvas if it is not yet made, blanks the terminal and sends standard output to it. A canvas
// that cannot be made ends the program as openPickerWindow's failures do.
PrintConsole* startTerminal();
void clearTerminal();
void drawTerminalChanges(); // where the terminal changed since it was last drawn, the next show draws it
// Shows the terminal in the window, scaled to fit, where its picture changed or the window's surface
// does not hold it. A framebuffer that cannot be made ends the program as openPickerWindow's failures do.
void showFramebuffer();
// Sends standard output back where it went, and frees the font and the framebuffer, before the window
// is closed.
void closeTerminal();

const Terminal* terminalShown(); // the terminal while standard output goes to it, else null

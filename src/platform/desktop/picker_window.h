// What the picker's window shows: its framebuffer, with the terminal drawn on it, scaled to fit,
// and standard output directed to the terminal while it is up. The window itself is the windows unit's.
#pragma once

struct PrintConsole;
struct Terminal;

// Makes the canvas (the terminal's font and a black framebuffer), starts SDL's video and makes the
// window, full screen; once. A failure is one line on standard error and the end of the program.
void openPickerWindow();
// Makes the canvas if it is not yet made, blanks the terminal and sends standard output to it. A canvas
// that cannot be made ends the program as openPickerWindow's failures do.
PrintConsole* startTerminal();
void clearTerminal();
void drawTerminalChanges(); // draws the terminal onto the framebuffer if it changed since the last time
void showFramebuffer();     // shows the framebuffer in the window, scaled to fit
// Sends standard output back where it went, and frees the font and the framebuffer, before the window
// is closed.
void closeTerminal();

const Terminal* terminalShown(); // the terminal while standard output goes to it, else null

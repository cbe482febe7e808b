// What the picker's window shows: its framebuffer, with the text console drawn on it, scaled to fit,
// and standard output directed to the console while it is up. The window itself is the windows unit's.
#pragma once

struct PrintConsole;
struct TextConsole;

// Makes the canvas (the console's font and a black framebuffer), starts SDL's video and makes the
// window, full screen; once. A failure is one line on standard error and the end of the program.
void openPickerWindow();
// Makes the canvas if it is not yet made, blanks the console and sends standard output to it. A canvas
// that cannot be made ends the program as openPickerWindow's failures do.
PrintConsole* startConsole();
void clearConsole();
void drawConsoleChanges(); // draws the console onto the framebuffer if it changed since the last time
void showFramebuffer();    // shows the framebuffer in the window, scaled to fit
// Sends standard output back where it went, and frees the font and the framebuffer, before the window
// is closed.
void closePickerConsole();

const TextConsole* consoleShown(); // the console while standard output goes to it, else null

// The picker's window: its framebuffer, with the text console drawn on it, scaled to fit, and standard
// output directed to the console while it is up.
#pragma once

struct PrintConsole;
struct SDL_Window;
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
// Takes the window out of full screen, as SDL's destroy would first: a wait on the window manager.
void endPickerFullscreen();
// Sends standard output back where it went, and frees the window and its surfaces.
void closePickerWindow();

SDL_Window* pickerWindow();        // null when there is none
const TextConsole* consoleShown(); // the console while standard output goes to it, else null

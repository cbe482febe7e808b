// The desktop layer's own services beside the console runtime's: its automation settings set
// in-process (each is otherwise read from the environment at the layer's first use), and what it
// shows, read back. Only tests and desktop tools include this.
#pragma once

#include <SDL_gamecontroller.h>

#include <cstdint>
#include <string>
#include <vector>

void desktopSetCardFolder(const char* folder);
void desktopUseVirtualClock(bool on);
// Replaces the input script by the one in text; on a bad line, writes it to standard error, keeps
// the script it had and returns false.
bool desktopSetInputScript(const char* text);

std::int64_t desktopNow();   // the layer's clock, in nanoseconds
std::int64_t desktopFrame(); // the tick of the 60 Hz grid that the clock is in
// Called at every vertical sync with its frame number, after the captures.
void desktopSetFrameHook(void (*hook)(std::int64_t frame));

// The console's text grid, as in the console text capture: 45 lines, each without its trailing
// blanks, a byte shown as a box written as "\u25a1".
std::string desktopConsoleText();
struct ConsoleSnapshot {
    std::int64_t frame;
    std::string text;
};
// While on, every console text shown at a vertical sync that differs from the previous one is kept.
void desktopRecordConsole(bool on);
const std::vector<ConsoleSnapshot>& desktopConsoleSnapshots();

// The buttons that a keyboard state (SDL's array, indexed by scancode) and a game controller hold.
std::uint64_t keyboardButtons(const std::uint8_t* keyState);
std::uint64_t controllerButtons(SDL_GameController* controller);

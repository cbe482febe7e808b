// The console runtime's services, under the console runtime's own names and values: the loop check,
// controller input, the picker's framebuffer and text console, and the SD card. The front end includes
// only this header. Exactly one implementation is linked into a binary; the desktop one, built on
// SDL2, lives in src/platform/desktop/.
#pragma once

#include <cstdint>

struct SDL_Renderer;

// Controller button bits, as the console runtime numbers them.
inline constexpr std::uint64_t KEY_A = 0x1;
inline constexpr std::uint64_t KEY_B = 0x2;
inline constexpr std::uint64_t KEY_X = 0x4;
inline constexpr std::uint64_t KEY_Y = 0x8;
inline constexpr std::uint64_t KEY_LSTICK = 0x10; // left stick pressed in
inline constexpr std::uint64_t KEY_RSTICK = 0x20; // right stick pressed in
inline constexpr std::uint64_t KEY_L = 0x40;
inline constexpr std::uint64_t KEY_R = 0x80;
inline constexpr std::uint64_t KEY_ZL = 0x100;
inline constexpr std::uint64_t KEY_ZR = 0x200;
inline constexpr std::uint64_t KEY_PLUS = 0x400;
inline constexpr std::uint64_t KEY_MINUS = 0x800;
inline constexpr std::uint64_t KEY_DLEFT = 0x1000;
inline constexpr std::uint64_t KEY_DUP = 0x2000;
inline constexpr std::uint64_t KEY_DRIGHT = 0x4000;
inline constexpr std::uint64_t KEY_DDOWN = 0x8000;
inline constexpr std::uint64_t KEY_LSTICK_LEFT = 0x10000;
inline constexpr std::uint64_t KEY_LSTICK_UP = 0x20000;
inline constexpr std::uint64_t KEY_LSTICK_RIGHT = 0x40000;
inline constexpr std::uint64_t KEY_LSTICK_DOWN = 0x80000;
inline constexpr std::uint64_t KEY_RSTICK_LEFT = 0x100000;
inline constexpr std::uint64_t KEY_RSTICK_UP = 0x200000;
inline constexpr std::uint64_t KEY_RSTICK_RIGHT = 0x400000;
inline constexpr std::uint64_t KEY_RSTICK_DOWN = 0x800000;
inline constexpr std::uint64_t KEY_SL = 0x1000000;
inline constexpr std::uint64_t KEY_SR = 0x2000000;
inline constexpr std::uint64_t KEY_TOUCH = 0x4000000;

// Each direction: the D-pad bit and the same direction of both sticks.
inline constexpr std::uint64_t KEY_LEFT = KEY_DLEFT | KEY_LSTICK_LEFT | KEY_RSTICK_LEFT;
inline constexpr std::uint64_t KEY_UP = KEY_DUP | KEY_LSTICK_UP | KEY_RSTICK_UP;
inline constexpr std::uint64_t KEY_RIGHT = KEY_DRIGHT | KEY_LSTICK_RIGHT | KEY_RSTICK_RIGHT;
inline constexpr std::uint64_t KEY_DOWN = KEY_DDOWN | KEY_LSTICK_DOWN | KEY_RSTICK_DOWN;

enum HidControllerID {
    CONTROLLER_P1_AUTO = 10, // player 1's controller, or the handheld controls when none is connected
};

struct PrintConsole;

// The runtime's own services have C linkage: on the console the front end calls the runtime's symbols,
// and these declarations agree with the runtime's where both are seen.
extern "C" {

// Loop check: true while the program may go on. Both loops call it at the top of every pass.
bool appletMainLoop();

// Takes a new snapshot of the controllers; the two queries answer from the latest snapshot.
void hidScanInput();
std::uint64_t hidKeysDown(HidControllerID id); // pressed at this scan and not at the previous one
std::uint64_t hidKeysHeld(HidControllerID id); // pressed at this scan

// The picker's double-buffered 1280 x 720 framebuffer.
void gfxInitDefault();
void gfxFlushBuffers();
void gfxSwapBuffers();
void gfxWaitForVsync(); // returns at the display's next vertical sync
void gfxExit();         // releases the framebuffer, so that SDL's video can start afresh

// Text console of 80 x 45 cells over the framebuffer. With a null console, standard output goes to
// it, unbuffered, until gfxExit.
PrintConsole* consoleInit(PrintConsole* console);
void consoleClear(); // blanks the console, homes the cursor; the next gfxSwapBuffers shows it, if not sooner

} // extern "C"

// This project's additions, which the console needs no more than a stub for.

// The SD card's root as a path prefix: empty on the console, where the card is the default device.
const char* sdCardRoot();

// Called by the picker as it returns, with the text it leaves in main's path buffer: the chosen path,
// or its message when it had none. The desktop names the game's window after the file.
void pickerChose(const char* text);

// Called right after each SDL_RenderPresent of the main loop. Returns at the display's next refresh
// where the present itself does not wait for it; on the console, where it does, returns at once.
void afterPresent(SDL_Renderer* renderer);

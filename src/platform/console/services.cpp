// The console implementation of the platform layer: each service the front end calls, on today's
// runtime. consoleInit and consoleClear are the runtime's own functions, which the shared header
// declares with the same C linkage; the loop check wraps the runtime's; everything else maps an older
// name onto today's API.
#include "platform/api/runtime.h"

#include "platform/console/null_device.h"

#include <SDL_hints.h>
#include <cstdlib>
#include <netinet/in.h>
#include <switch.h>
#include <sys/iosupport.h>

// Bits 0 to 23 of the runtime's pad buttons are the values the front end tests; they pass through.
static_assert(KEY_A == HidNpadButton_A && KEY_B == HidNpadButton_B && KEY_X == HidNpadButton_X &&
              KEY_Y == HidNpadButton_Y);
static_assert(KEY_LSTICK == HidNpadButton_StickL && KEY_RSTICK == HidNpadButton_StickR);
static_assert(KEY_L == HidNpadButton_L && KEY_R == HidNpadButton_R && KEY_ZL == HidNpadButton_ZL &&
              KEY_ZR == HidNpadButton_ZR);
static_assert(KEY_PLUS == HidNpadButton_Plus && KEY_MINUS == HidNpadButton_Minus);
static_assert(KEY_DLEFT == HidNpadButton_Left && KEY_DUP == HidNpadButton_Up &&
              KEY_DRIGHT == HidNpadButton_Right && KEY_DDOWN == HidNpadButton_Down);
static_assert(KEY_LSTICK_LEFT == HidNpadButton_StickLLeft && KEY_LSTICK_UP == HidNpadButton_StickLUp &&
              KEY_LSTICK_RIGHT == HidNpadButton_StickLRight && KEY_LSTICK_DOWN == HidNpadButton_StickLDown);
static_assert(KEY_RSTICK_LEFT == HidNpadButton_StickRLeft && KEY_RSTICK_UP == HidNpadButton_StickRUp &&
              KEY_RSTICK_RIGHT == HidNpadButton_StickRRight && KEY_RSTICK_DOWN == HidNpadButton_StickRDown);
static_assert(KEY_LEFT == HidNpadButton_AnyLeft && KEY_UP == HidNpadButton_AnyUp &&
              KEY_RIGHT == HidNpadButton_AnyRight && KEY_DOWN == HidNpadButton_AnyDown);

namespace {

constexpr std::uint64_t kPassedThrough = 0xFFFFFF; // bits 0 to 23
// Above bit 23 the runtime numbers the Joy-Con's side buttons, each pad its own; the front end has one
// SL and one SR, and the touch screen as a button.
constexpr std::uint64_t kSideLeft = HidNpadButton_LeftSL | HidNpadButton_RightSL;
constexpr std::uint64_t kSideRight = HidNpadButton_LeftSR | HidNpadButton_RightSR;

bool g_loopEnded = false;
PadState g_pad;
bool g_padReady = false;
bool g_touched = false;
std::uint64_t g_held = 0;
std::uint64_t g_down = 0;

std::uint64_t buttonsOf(std::uint64_t pad, bool touch) {
    std::uint64_t buttons = pad & kPassedThrough;
    buttons |= (pad & kSideLeft) != 0 ? KEY_SL : 0;
    buttons |= (pad & kSideRight) != 0 ? KEY_SR : 0;
    buttons |= touch ? KEY_TOUCH : 0;
    return buttons;
}

bool touchedNow() {
    HidTouchScreenState state{};
    return hidGetTouchScreenStates(&state, 1) > 0 && state.count > 0;
}

void closeNetworkLog() {
    socketExit();
}

// A program started over the network by nxlink finds the computer's address in __nxlink_host (0 when
// the homebrew menu started it); standard output and error then go to that computer, where nxlink -s
// shows them. Sockets are closed when the program ends.
void openNetworkLog() {
    if (__nxlink_host.s_addr == 0 || R_FAILED(socketInitializeDefault())) {
        return;
    }
    if (nxlinkStdio() < 0) {
        socketExit();
        return;
    }
    std::atexit(closeNetworkLog);
}

} // namespace

// The link sends the front end's calls of appletMainLoop here and __real_appletMainLoop to the
// runtime's, which answers false only at the one call that receives the system's exit request and true
// again after it. Like the desktop's, this one stays false once false, so that main sees the request
// that ended the picker too.
extern "C" bool __real_appletMainLoop();

extern "C" bool __wrap_appletMainLoop() {
    g_loopEnded = g_loopEnded || !__real_appletMainLoop();
    return !g_loopEnded;
}

// Player 1 and the handheld controls together, as the older automatic controller was; configured at
// the first scan.
void hidScanInput() {
    if (!g_padReady) {
        padConfigureInput(1, HidNpadStyleSet_NpadStandard);
        padInitializeDefault(&g_pad);
        hidInitializeTouchScreen();
        g_padReady = true;
    }
    padUpdate(&g_pad);
    const bool touched = touchedNow();
    g_held = buttonsOf(padGetButtons(&g_pad), touched);
    g_down = buttonsOf(padGetButtonsDown(&g_pad), touched && !g_touched);
    g_touched = touched;
}

std::uint64_t hidKeysDown(HidControllerID) {
    return g_down;
}

std::uint64_t hidKeysHeld(HidControllerID) {
    return g_held;
}

// consoleInit makes its own framebuffer on the default window: nothing to set up before it.
void gfxInitDefault() {}

// Showing what was printed is one call today, made by gfxSwapBuffers.
void gfxFlushBuffers() {}

// The console's buffer swap waits for the display's next vertical sync.
void gfxSwapBuffers() {
    consoleUpdate(nullptr);
}

// The swap in gfxSwapBuffers has already waited for the display.
void gfxWaitForVsync() {}

// Closes the console, releasing the window for SDL's own. Standard output would go on to the closed
// console, whose framebuffer is gone, and the loader's and the machine's lines are printed after this:
// so both standard streams go to the C library's null device first, so that nothing, not even the
// network log's set-up, writes through the closed console, then to the network log where there is one.
// Every present of SDL's software renderer, made after this, waits for the display.
void gfxExit() {
    consoleExit(nullptr);
    devoptab_list[STD_OUT] = &dotab_stdnull;
    devoptab_list[STD_ERR] = &dotab_stdnull;
    openNetworkLog();
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
}

// The card is the default device, so the picker's paths need no prefix.
const char* sdCardRoot() {
    return "";
}

// The console shows no window title.
void pickerChose(const char*) {}

// The present itself waited for the display.
void afterPresent(SDL_Renderer*) {}

// The desktop implementation of the platform layer: each service the front end calls, in the shared
// header's order, as calls into the layer's units.
#include "platform/api/runtime.h"

#include "platform/desktop/capture.h"
#include "platform/desktop/clock.h"
#include "platform/desktop/controller.h"
#include "platform/desktop/frame_end.h"
#include "platform/desktop/picker_window.h"
#include "platform/desktop/settings.h"
#include "platform/desktop/start.h"
#include "platform/desktop/windows.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

namespace {

// The picture on the window shown, kept where a capture may need it, before the program draws another.
void keepShownPicture(std::int64_t frame) {
    SDL_Window* window = shownWindow();
    if (window != nullptr && captureWantsShown(frame)) {
        captureKeepShown(frame, SDL_GetWindowSurface(window));
    }
}

// Out of line, so that the quiet pass's check stays small enough to be inlined into the loops.
[[gnu::noinline]] bool loopGoesOn() {
    static bool ended = false;
    layerStart();
    // A close or Escape may be waiting since the last pump: the game's window, for one, gets them while
    // main makes its renderer and loads the ROM, and its first pass is to see them before any instruction.
    if (clockPumpDue()) {
        pumpEvents();
    }
    static std::int64_t lastSeen = 0; // the frame of the last full loop check
    const ClockDue due = clockDue();
    keepShownPicture(due.frame);
    const bool ends = quitRequested() || stopSignalled() || due.quit;
    // A frame that passes with nothing drawn is captured all the same, as the picture still shown, by
    // the check after the first one that saw it: the check just after a frame's end, as each of the
    // picker's passes has, leaves the frames that passed meanwhile to the next frame's end, and the scan
    // after it does not wait on their writing. None after the script's quit frame.
    captureFramesTo(due.quit ? settings().script.quitFrame
                    : ends   ? due.frame
                             : std::min(due.frame, lastSeen));
    lastSeen = due.frame;
    if (ends) {
        if (!ended) {
            ended = true;
            captureExit();
        }
        return false;
    }
    followWindowChanges();
    return true;
}

} // namespace

bool appletMainLoop() {
    if (clockQuiet() && !stopSignalled()) [[likely]] {
        return true;
    }
    return loopGoesOn();
}

void hidScanInput() {
    if (clockQuietScan()) [[likely]] {
        return;
    }
    scanControls();
}

std::uint64_t hidKeysDown(HidControllerID) {
    return buttonsDown();
}

std::uint64_t hidKeysHeld(HidControllerID) {
    return buttonsHeld();
}

void gfxInitDefault() {
    layerStart();
    openPickerWindow();
}

void gfxFlushBuffers() {
    drawTerminalChanges();
}

void gfxSwapBuffers() {
    showFramebuffer();
}

void gfxWaitForVsync() {
    endFrame(shownWindow(), terminalShown());
}

void gfxExit() {
    // SDL takes a full-screen window out of full screen before it destroys it, and waits on the window
    // manager for that. A close or Escape that comes meanwhile is read while the window is still shown
    // and SDL knows it, and kept as a quit for the game's first loop check; SDL_Quit would drop it. Not
    // once the window is being withdrawn: SDL would then ask where the manager's border is while the
    // manager destroys it, an X error that ends the program. What comes while SDL destroys the window,
    // SDL no longer hands out as the window's: the windows unit reads it from the X connection instead.
    keepShownPicture(INT64_MAX);
    leaveFullscreen();
    pumpEvents();
    closeTerminal();
    if (closeWindow()) {
        requestQuit();
    }
    pumpEvents();
    forgetController();
    SDL_Quit();
}

PrintConsole* consoleInit(PrintConsole*) {
    layerStart();
    return startTerminal();
}

void consoleClear() {
    clearTerminal();
    gfxFlushBuffers();
    gfxSwapBuffers();
    gfxWaitForVsync();
}

const char* sdCardRoot() {
    layerStart();
    return settings().sdCardRoot.c_str();
}

void pickerChose(const char* text) {
    rememberRom(text);
}

// SDL's present on the desktop does not wait for the display, so the frame ends here.
void afterPresent(SDL_Renderer* renderer) {
    SDL_Window* window = renderer != nullptr ? SDL_RenderGetWindow(renderer) : nullptr;
    if (window != nullptr) {
        takeOnWindow(window);
    }
    forgetPicture();
    endFrame(window, nullptr);
}

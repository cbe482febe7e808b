// The desktop implementation of the platform layer: each service the front end calls, in the shared
// header's order, as calls into the layer's units.
#include "platform/api/runtime.h"

#include "platform/desktop/clock.h"
#include "platform/desktop/controller.h"
#include "platform/desktop/events.h"
#include "platform/desktop/frame_end.h"
#include "platform/desktop/pads.h"
#include "platform/desktop/picker_window.h"
#include "platform/desktop/settings.h"
#include "platform/desktop/start.h"
#include "platform/desktop/windows.h"

#include <SDL.h>

bool appletMainLoop() {
    if (clockQuiet() && !stopSignalled()) [[likely]] {
        return true;
    }
    return loopCheck();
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
    endFrame(takeOnPresented(renderer), nullptr);
}

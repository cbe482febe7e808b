#include "platform/desktop/frame_end.h"

#include "platform/desktop/capture.h"
#include "platform/desktop/clock.h"
#include "platform/desktop/events.h"
#include "platform/desktop/pads.h"
#include "platform/desktop/start.h"
#include "platform/desktop/testing.h"
#include "platform/desktop/windows.h"

#include <SDL.h>

#include <algorithm>

namespace {

struct FrameEndState {
    std::int64_t lastChecked = 0; // the frame of the last full loop check
    void (*hook)(std::int64_t) = nullptr;
};
FrameEndState g_frameEnd;

} // namespace

void keepShownPicture(std::int64_t frame) {
    SDL_Window* window = shownWindow();
    if (window != nullptr && captureWantsShown(frame)) {
        captureKeepShown(frame, SDL_GetWindowSurface(window));
    }
}

void endFrame(SDL_Window* window, const Terminal* terminal) {
    SDL_Surface* picture = nullptr;
    if (window != nullptr) {
        settleWindow(window);
        picture = SDL_GetWindowSurface(window);
    }
    startControllers(); // in what would be the wait for the tick
    const std::int64_t frame = clockNextTick();
    pumpEvents();
    captureFrame(frame, picture, terminal);
    if (g_frameEnd.hook != nullptr) {
        g_frameEnd.hook(frame);
    }
}

// Out of line, so that the quiet pass's check stays small enough to be inlined into the loops.
[[gnu::noinline]] bool loopCheck() {
    layerStart();
    // A close or Escape may be waiting since the last pump: the game's window, for one, gets them while
    // main makes its renderer and loads the ROM, and its first pass is to see them before any instruction.
    if (clockPumpDue()) {
        pumpEvents();
    }
    const ClockDue due = clockDue();
    keepShownPicture(due.frame);
    const bool ends = quitRequested() || stopSignalled() || due.quit;
    // A frame that passes with nothing drawn is captured all the same, as the picture still shown, by
    // the check after the first one that saw it: the check just after a frame's end, as each of the
    // picker's passes has, leaves the frames that passed meanwhile to the next frame's end, and the scan
    // after it does not wait on their writing.
    captureFramesTo(ends ? due.frame : std::min(due.frame, g_frameEnd.lastChecked));
    g_frameEnd.lastChecked = due.frame;
    if (ends) {
        captureExit();
        return false;
    }
    if (followWindowChanges(takeF11())) {
        endFrame(shownWindow(), nullptr);
    }
    return true;
}

void desktopSetFrameHook(void (*hook)(std::int64_t frame)) {
    g_frameEnd.hook = hook;
}

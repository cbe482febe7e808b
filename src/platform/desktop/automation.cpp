// The in-process side of the automation settings.
#include "clock.h"
#include "desktop.h"
#include "layer.h"
#include "settings.h"

#include <cstdio>

void desktopSetCardFolder(const char* folder) {
    settings().cardFolder = folder;
}
void desktopUseVirtualClock(bool on) {
    settings().virtualClock = on;
}

bool desktopSetInputScript(const char* text) {
    std::string error;
    if (!parseInputScript(text, settings().script, error)) {
        std::fprintf(stderr, "chip8: input script, %s\n", error.c_str());
        return false;
    }
    return true;
}

// On the real clock a reading made before it has started sets its origin, and so gives 0; the
// virtual clock moves on only with scans and ticks.
std::int64_t desktopNow() {
    return clockNow();
}
std::int64_t desktopFrame() {
    // At 60 frames a second, 50,000,000 ns falls in frame 3.
    return frameAt(clockNow());
}

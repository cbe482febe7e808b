// The loop check and the card folder.
#include "clock.h"
#include "controller.h"
#include "frame.h"
#include "recorder.h"
#include "runtime.h"
#include "settings.h"
#include "start.h"

#include <string>

namespace {

// Out of line, so that the quiet pass's check stays small enough to be inlined into the loops.
[[gnu::noinline]] bool loopGoesOn() {
    static bool ended = false;
    layerStart();
    const std::int64_t quitFrame = settings().script.quitFrame;
    const bool scriptEnded = quitFrame >= 0 && frameAt(clockNow()) >= quitFrame;
    if (quitRequested() || stopSignalled() || scriptEnded) {
        if (!ended) {
            ended = true;
            recordExit();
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

const char* sdCardRoot() {
    static std::string root;
    layerStart();
    root = settings().cardFolder;
    while (!root.empty() && root.back() == '/') {
        root.pop_back();
    }
    return root.c_str();
}

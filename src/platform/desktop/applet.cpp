// The loop check and the card folder, and the layer's start.
#include "clock.h"
#include "layer.h"
#include "runtime.h"
#include "settings.h"

#include <csignal>
#include <cstdlib>
#include <string>

namespace {

volatile std::sig_atomic_t g_signalled = 0;
bool g_quit = false;
bool g_ended = false;

void onSignal(int) {
    g_signalled = 1;
}

void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

void layerStart() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    settings();
    installSignalHandlers();
    std::atexit(writeExitCapture);
}

void requestQuit() {
    g_quit = true;
}

bool appletMainLoop() {
    layerStart();
    const std::int64_t quitFrame = settings().script.quitFrame;
    const bool scriptEnded = quitFrame >= 0 && frameAt(clockNow()) >= quitFrame;
    if (g_quit || g_signalled != 0 || scriptEnded) {
        if (!g_ended) {
            g_ended = true;
            writeExitCapture();
        }
        return false;
    }
    return true;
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

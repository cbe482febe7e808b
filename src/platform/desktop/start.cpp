#include "start.h"

#include "recorder.h"
#include "settings.h"

#include <csignal>
#include <cstdlib>

namespace {

volatile std::sig_atomic_t g_signalled = 0;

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
    std::atexit(recordExit);
}

bool stopSignalled() {
    return g_signalled != 0;
}

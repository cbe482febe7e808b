#include "support/wait_until.h"

#include <thread>

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds pause,
               std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The clock is read before the call, so a call begun just before the deadline is followed
        // by one more after the pause.
        const bool late = std::chrono::steady_clock::now() >= deadline;
        if (done()) {
            return true;
        }
        if (late) {
            return false;
        }
        std::this_thread::sleep_for(pause);
    }
}

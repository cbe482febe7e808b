#include "clock.h"

#include "settings.h"

#include <cerrno>
#include <ctime>

namespace {

std::int64_t g_virtualNow = 0;
bool g_realStarted = false;
timespec g_realOrigin{};

std::int64_t toNs(const timespec& t) {
    return std::int64_t{t.tv_sec} * kNsPerSecond + t.tv_nsec;
}

std::int64_t realNow() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    if (!g_realStarted) {
        g_realStarted = true;
        g_realOrigin = t;
    }
    return toNs(t) - toNs(g_realOrigin);
}

} // namespace

std::int64_t clockNow() {
    return settings().virtualClock ? g_virtualNow : realNow();
}

void clockScanStep() {
    if (settings().virtualClock) {
        g_virtualNow += kScanStepNs;
    }
}

std::int64_t clockNextTick() {
    const std::int64_t frame = frameAt(clockNow()) + 1;
    const std::int64_t at = frameStart(frame);
    if (settings().virtualClock) {
        g_virtualNow = at;
        return frame;
    }
    const std::int64_t absolute = toNs(g_realOrigin) + at;
    timespec until{};
    until.tv_sec = static_cast<time_t>(absolute / kNsPerSecond);
    until.tv_nsec = static_cast<long>(absolute % kNsPerSecond);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    return frame;
}

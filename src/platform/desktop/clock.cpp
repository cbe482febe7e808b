#include "clock.h"

#include "settings.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace {

constexpr std::int64_t kScanStepNs = 10'000; // what one scan costs on the virtual clock
constexpr std::int64_t kRefreshNs = 1'000'000;
constexpr std::int64_t kReadingEveryNs = 125'000;
constexpr std::int64_t kMostCallsSkipped = 1 << 24;

std::int64_t g_virtualNow = 0;
bool g_realStarted = false;
bool g_ticked = false;
timespec g_realOrigin{};

std::int64_t g_callsToSkip = 0;
std::int64_t g_callsSinceReading = 0;
std::int64_t g_lastReading = 0;

bool g_refreshed = false;
std::int64_t g_lastRefresh = 0;

std::int64_t frameStart(std::int64_t frame) {
    return (frame * kNsPerSecond + kFramesPerSecond - 1) / kFramesPerSecond;
}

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

// Sets now and returns true when the clock is worth reading.
bool clockDue(std::int64_t& now) {
    if (settings().virtualClock) {
        now = g_virtualNow;
        return true;
    }
    ++g_callsSinceReading;
    if (g_callsToSkip > 0) {
        --g_callsToSkip;
        return false;
    }
    now = realNow();
    const std::int64_t elapsed = now - g_lastReading;
    g_callsToSkip =
        elapsed > 0 ? std::min(g_callsSinceReading * kReadingEveryNs / elapsed, kMostCallsSkipped) : 0;
    g_callsSinceReading = 0;
    g_lastReading = now;
    return true;
}

} // namespace

std::int64_t clockNow() {
    return settings().virtualClock ? g_virtualNow : realNow();
}

bool clockScanDue(std::int64_t& now) {
    if (settings().virtualClock) {
        g_virtualNow += kScanStepNs;
    }
    if (!clockDue(now) || (g_refreshed && now - g_lastRefresh < kRefreshNs)) {
        return false;
    }
    g_refreshed = true;
    g_lastRefresh = now;
    return true;
}

std::int64_t clockNextTick() {
    // Frames count from the first frame shown: the real clock starts afresh at the first tick, so that
    // the time start-up took (the display opened, the font drawn) costs a script none of its frames.
    if (!g_ticked && !settings().virtualClock) {
        g_realStarted = false;
        realNow();
        g_lastReading = 0;
        g_lastRefresh = 0;
    }
    g_ticked = true;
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
    g_callsToSkip = 0;
    g_callsSinceReading = 0;
    g_lastReading = at;
    return frame;
}

std::int64_t desktopNow() {
    return clockNow();
}

std::int64_t desktopFrame() {
    return frameAt(clockNow());
}

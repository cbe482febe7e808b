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

std::int64_t g_virtualNow = 0; // as of the last full scan or tick
bool g_realStarted = false;
bool g_ticked = false;
timespec g_realOrigin{};

std::int64_t g_lastReading = 0;

bool g_refreshed = false;
std::int64_t g_lastRefresh = 0;

bool g_pumped = false;
std::int64_t g_lastPump = 0; // on the host's clock

// The quiet scans that the last full scan started, and whether they move the virtual clock.
std::int64_t g_runLength = 0;
bool g_runVirtual = false;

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

std::int64_t quietScansTaken() {
    return g_runLength - g_quietScans;
}

// Ends the quiet scans as of now: the virtual clock has moved on by those taken, and the refreshes they
// went past count as made.
void settleQuiet() {
    if (g_runVirtual && quietScansTaken() > 0) {
        g_virtualNow += quietScansTaken() * kScanStepNs;
        // Refreshes fall among quiet scans only in a run that goes past them, where they are whole
        // milliseconds after the last one made.
        g_lastRefresh += (g_virtualNow - g_lastRefresh) / kRefreshNs * kRefreshNs;
    }
    g_quietScans = g_runLength = 0;
    g_runVirtual = false;
}

// The quiet scans after a full scan at now. None once the script's quit frame has come, so that the
// loop check sees it at once. On the real clock, those until the next reading of the host's clock. On
// the virtual clock, while the last refresh was in an earlier frame, those before the next refresh,
// which reads this frame's buttons from the script. Once it has, those in the rest of the frame, as
// the loop check sees the time of each of them: the refreshes among them find nothing new, since the
// script holds the same buttons and SDL's state changes only at a pump, which comes with a full scan.
std::int64_t quietScansAfter(std::int64_t now, bool virtualClock, std::int64_t callsToSkip) {
    const std::int64_t quitFrame = settings().script.quitFrame;
    if (quitFrame >= 0 && frameAt(now) >= quitFrame) {
        return 0;
    }
    if (!virtualClock) {
        return callsToSkip;
    }
    if (frameAt(g_lastRefresh) != frameAt(now)) {
        return (g_lastRefresh + kRefreshNs - now + kScanStepNs - 1) / kScanStepNs - 1;
    }
    return (frameStart(frameAt(now) + 1) - 1 - now) / kScanStepNs + 1;
}

void startQuiet(std::int64_t scans, bool virtualClock) {
    g_quietScans = g_runLength = scans;
    g_runVirtual = virtualClock;
}

} // namespace

std::int64_t g_quietScans = 0;

std::int64_t clockNow() {
    if (!settings().virtualClock) {
        return realNow();
    }
    return g_virtualNow + (g_runVirtual ? quietScansTaken() * kScanStepNs : 0);
}

void clockEndQuiet() {
    g_runLength = quietScansTaken();
    g_quietScans = 0;
}

bool clockScanDue(std::int64_t& now) {
    const bool virtualClock = settings().virtualClock;
    std::int64_t callsToSkip = 0;
    if (virtualClock) {
        settleQuiet();
        now = g_virtualNow += kScanStepNs;
    } else {
        // This scan and the quiet ones since the last reading, as the pace of the calls.
        const std::int64_t calls = quietScansTaken() + 1;
        now = realNow();
        const std::int64_t elapsed = now - g_lastReading;
        callsToSkip = elapsed > 0 ? std::min(calls * kReadingEveryNs / elapsed, kMostCallsSkipped) : 0;
        g_lastReading = now;
    }
    const bool due = !g_refreshed || now - g_lastRefresh >= kRefreshNs;
    if (due) {
        g_refreshed = true;
        g_lastRefresh = now;
    }
    startQuiet(quietScansAfter(now, virtualClock, callsToSkip), virtualClock);
    return due;
}

bool clockPumpDue() {
    if (!settings().virtualClock) {
        return true; // the refreshes are a millisecond apart already
    }
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    const std::int64_t host = toNs(t);
    if (g_pumped && host - g_lastPump < kRefreshNs) {
        return false;
    }
    g_pumped = true;
    g_lastPump = host;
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
    settleQuiet();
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
    g_lastReading = at;
    return frame;
}

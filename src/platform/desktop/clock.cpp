#include "platform/desktop/clock.h"

#include "platform/desktop/settings.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

std::int64_t g_quietScansTaken = 0;
ClockState g_clock;

namespace {

constexpr std::int64_t kRefreshNs = 1'000'000;
constexpr std::int64_t kReadingEveryNs = 125'000;
constexpr std::int64_t kMostCallsSkipped = 1 << 24;

// No frame comes after the script's quit frame: a time past it, or a tick that ends a frame past it (the
// present of a pass begun before it, on the real clock late, or the picker's last clear), is that frame.
std::int64_t notPastQuit(std::int64_t frame) {
    const std::int64_t quitFrame = settings().script.quitFrame;
    return quitFrame >= 0 && frame > quitFrame ? quitFrame : frame;
}

std::int64_t hostNow() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * kNsPerSecond + t.tv_nsec;
}

void restartRealClock() {
    g_clock.realOrigin = hostNow();
    g_clock.realStarted = true;
}

std::int64_t realNow() {
    const std::int64_t host = hostNow();
    if (!g_clock.realStarted) {
        g_clock.realOrigin = host;
        g_clock.realStarted = true;
    }
    return host - g_clock.realOrigin;
}

std::int64_t virtualNow() {
    return g_clock.virtualFrom + g_quietScansTaken * kScanStepNs;
}

// The scans after the one at `now`, a scan's cost apart, that come before the deadline.
std::int64_t scansBefore(std::int64_t now, std::int64_t deadline) {
    return (deadline - now + kScanStepNs - 1) / kScanStepNs - 1;
}

// Ends the quiet run: on the virtual clock the refreshes its scans went past count as made. They fall
// among quiet scans only in a run that goes past them, where they are whole milliseconds after the
// last one made.
void endQuietRun() {
    if (settings().virtualClock) {
        const std::int64_t now = virtualNow();
        if (g_quietScansTaken > 0) {
            g_clock.lastRefresh += (now - g_clock.lastRefresh) / kRefreshNs * kRefreshNs;
        }
        g_clock.virtualFrom = now;
    }
    g_quietScansTaken = g_clock.quietRunScans = 0;
}

// The quiet scans on the virtual clock after a full scan at now. While the last refresh was in an
// earlier frame, those before the next refresh, which reads this frame's buttons from the script. Once
// it has, those in the rest of the frame and the first of the next, as the loop check before each
// scan sees the time of the scan before: the refreshes among them find nothing new, since the script
// holds the same buttons and SDL's state changes only at a pump, which comes with a full scan.
std::int64_t virtualQuietScans(std::int64_t now) {
    if (frameAt(g_clock.lastRefresh) != frameAt(now)) {
        return scansBefore(now, g_clock.lastRefresh + kRefreshNs);
    }
    return scansBefore(now, frameStart(frameAt(now) + 1)) + 1;
}

// The one place that decides what is due at a time; the pump, which follows the host's clock, is
// clockPumpDue's.
ClockDue dueAt(std::int64_t now) {
    const std::int64_t quitFrame = settings().script.quitFrame;
    const std::int64_t frame = frameAt(now);
    ClockDue due{};
    due.frame = notPastQuit(frame);
    due.refresh = !g_clock.refreshed || now - g_clock.lastRefresh >= kRefreshNs;
    due.quit = quitFrame >= 0 && frame >= quitFrame;
    return due;
}

} // namespace

std::int64_t clockNow() {
    return settings().virtualClock ? virtualNow() : realNow();
}

ClockDue clockDue() {
    return dueAt(clockNow());
}

bool clockPumpDue() {
    const std::int64_t host = hostNow();
    if (g_clock.pumped && host - g_clock.lastPump < kRefreshNs) {
        return false;
    }
    g_clock.pumped = true;
    g_clock.lastPump = host;
    return true;
}

ClockDue clockScan() {
    const bool virtualClock = settings().virtualClock;
    std::int64_t now = 0;
    std::int64_t callsToSkip = 0;
    // This scan and the quiet ones since the last reading, as the pace of the calls.
    const std::int64_t calls = g_quietScansTaken + 1;
    endQuietRun();
    if (virtualClock) {
        now = g_clock.virtualFrom += kScanStepNs;
    } else {
        now = realNow();
        const std::int64_t elapsed = now - g_clock.lastReading;
        callsToSkip = elapsed > 0 ? std::min(calls * kReadingEveryNs / elapsed, kMostCallsSkipped) : 0;
        g_clock.lastReading = now;
    }
    ClockDue due = dueAt(now);
    if (due.refresh) {
        g_clock.refreshed = true;
        g_clock.lastRefresh = now;
        due.pump = clockPumpDue();
    }
    g_clock.quietRunScans = due.quit ? 0 : virtualClock ? virtualQuietScans(now) : callsToSkip;
    return due;
}

void clockEndQuiet() {
    g_clock.quietRunScans = g_quietScansTaken;
}

std::int64_t clockNextTick() {
    const bool virtualClock = settings().virtualClock;
    // Frames count from the first frame shown: the real clock starts afresh at the first tick, so that
    // the time start-up took (the display opened, the font drawn) costs a script none of its frames.
    if (!g_clock.ticked && !virtualClock) {
        restartRealClock();
        g_clock.lastReading = 0;
        g_clock.lastRefresh = 0;
    }
    g_clock.ticked = true;
    const std::int64_t frame = frameAt(clockNow()) + 1;
    const std::int64_t at = frameStart(frame);
    endQuietRun();
    if (const std::int64_t last = notPastQuit(frame); last != frame) {
        return last;
    }
    if (virtualClock) {
        g_clock.virtualFrom = at;
        return frame;
    }
    const std::int64_t absolute = g_clock.realOrigin + at;
    timespec until{};
    until.tv_sec = static_cast<time_t>(absolute / kNsPerSecond);
    until.tv_nsec = static_cast<long>(absolute % kNsPerSecond);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    g_clock.lastReading = at;
    return frame;
}

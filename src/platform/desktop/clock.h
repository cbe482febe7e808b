// The layer's clock and pacing: the 60 Hz grid on the host's monotonic clock or on a virtual clock
// that starts at 0, the wait for its next tick, and what a controller scan or a loop check is due to
// do.
//
// Most scans are quiet: after a full scan the clock works out the scans that can find nothing new, and
// before they are over no reading of the host's clock, no refresh of the controls, no new frame and
// no script quit is due. A quiet scan only counts itself, up to the quiet run's end (on the virtual
// clock, each moves the time on by its cost); a loop check then has only the stop signal to look at. The
// controller ends them early at a scan that found buttons newly down, which the quiet scans would go on
// reporting, or a request to quit, which the next loop check is to see at once.
#pragma once

#include <cstdint>

inline constexpr std::int64_t kNsPerSecond = 1'000'000'000;
inline constexpr std::int64_t kFramesPerSecond = 60;
inline constexpr std::int64_t kScanStepNs = 10'000; // what one scan costs on the virtual clock

// The frame (tick of the 60 Hz grid) that the time ns falls in.
inline std::int64_t frameAt(std::int64_t ns) {
    return ns * kFramesPerSecond / kNsPerSecond;
}

// The time the frame starts at: the first whole nanosecond in it.
inline std::int64_t frameStart(std::int64_t frame) {
    return (frame * kNsPerSecond + kFramesPerSecond - 1) / kFramesPerSecond;
}

// The quiet scans taken since the last full scan or tick, on either clock: on the virtual clock each
// moves the time on by its cost from the time of that scan or tick; on the real clock they are the pace
// of the calls between two readings of the host's clock. Beside the rest of the clock's state rather
// than in it: the loops inline the quiet scan, and a field of the struct there has the compiler keep
// the struct's address in a register that the instruction's dispatch needs, which makes every pass
// slower.
extern std::int64_t g_quietScansTaken;

// The rest of the clock's state. Only clock.cpp and the quiet scans below touch it.
struct ClockState {
    // The virtual clock's time at the last full scan or tick, where g_quietScansTaken counts from.
    std::int64_t virtualFrom = 0;
    // The quiet scans in the run that the last full scan started: it ends when g_quietScansTaken comes
    // to them, or earlier at the count it has.
    std::int64_t quietRunScans = 0;

    bool realStarted = false;
    std::int64_t realOrigin = 0;  // the host's time at the real clock's 0
    std::int64_t lastReading = 0; // of the real clock, by a full scan or a tick
    bool ticked = false;

    bool refreshed = false;
    std::int64_t lastRefresh = 0;

    bool pumped = false;
    std::int64_t lastPump = 0; // on the host's clock
};
extern ClockState g_clock;

// Inline, as every pass asks.
inline bool clockQuiet() {
    return g_quietScansTaken != g_clock.quietRunScans;
}
inline bool clockQuietScan() {
    if (g_quietScansTaken == g_clock.quietRunScans) {
        return false;
    }
    ++g_quietScansTaken;
    return true;
}

std::int64_t clockNow(); // nanoseconds since the layer's clock started

// What a full scan or a full loop check is to do at the clock's time.
struct ClockDue {
    // The frame the time falls in, the script's quit frame at the latest: the script's buttons are that
    // frame's.
    std::int64_t frame;
    // The controls are to be read afresh: at the first scan, then at the first a millisecond or more
    // after the last refresh.
    bool refresh;
    // SDL's events are to be pumped before the refresh, as clockPumpDue says.
    bool pump;
    // The script's quit frame has come.
    bool quit;
};

// What the loop check is to do now.
ClockDue clockDue();

// Whether SDL's events are to be pumped now, by a full scan or loop check: they come in real time, so
// on either clock at most once a millisecond of the host's clock, whichever asks.
bool clockPumpDue();

// A full scan: moves the virtual clock on by a scan's cost (10 µs) or reads the host's clock, and
// starts the quiet scans that follow. On the virtual clock they last until the first refresh in a
// frame, then to the frame's end. The host's clock costs more to read than an instruction, so on the
// real clock the quiet scans are those between two readings: as many as took about an eighth of a
// millisecond the last time. None once the script's quit frame has come.
ClockDue clockScan();

// Ends the quiet scans, so that the next loop check and scan are full ones.
void clockEndQuiet();

// Returns at the next tick of the grid, with its frame number; once the script's quit frame has come,
// at once with that frame's: nothing is shown or captured for a frame after it. The scans after it start
// their count afresh, since they come at another pace. The real clock starts again from 0 at the first tick,
// so frame 1 is the first frame shown.
std::int64_t clockNextTick();

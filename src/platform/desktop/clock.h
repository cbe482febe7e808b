// The layer's clock and pacing: the 60 Hz grid on the host's monotonic clock or on a virtual clock
// that starts at 0, the wait for its next tick, and how often a controller scan reads the controls.
#pragma once

#include <cstdint>

inline constexpr std::int64_t kNsPerSecond = 1'000'000'000;
inline constexpr std::int64_t kFramesPerSecond = 60;

// The frame (tick of the 60 Hz grid) that time t falls in.
inline std::int64_t frameAt(std::int64_t ns) {
    return ns * kFramesPerSecond / kNsPerSecond;
}

std::int64_t clockNow(); // nanoseconds since the layer's clock started

// Scans still to come that the last full scan found can find nothing new: before they are over no
// reading of the host's clock, no refresh of the controls, no new frame and no script quit is due. A
// scan then only counts one down, and the loop check has only the stop signal to look at. Inline, as
// every pass asks.
extern std::int64_t g_quietScans;
inline bool clockQuiet() {
    return g_quietScans != 0;
}
inline bool clockQuietScan() {
    if (g_quietScans == 0) {
        return false;
    }
    --g_quietScans;
    return true;
}

// Ends the quiet scans, so that the next loop check and scan are full ones.
void clockEndQuiet();

// Called by every controller scan that is not a quiet one: sets now and returns true when the scan is
// to read the controls afresh, at most once a millisecond; then starts the quiet scans that follow. On
// the virtual clock each scan costs 10 µs, and the quiet ones last until the first refresh in a frame,
// then to the frame's end. The host's clock costs more to read than an instruction, so on the real
// clock the quiet scans are those between two readings: as many as took about an eighth of a
// millisecond the last time.
bool clockScanDue(std::int64_t& now);

// Called by each refresh of the controls: whether SDL's events are to be pumped first. They come in
// real time, so on the virtual clock too they are pumped at most once a millisecond of the host's clock.
bool clockPumpDue();

// Returns at the next tick of the grid, with its frame number. The scans after it start their count
// afresh, since they come at another pace. The real clock starts again from 0 at the first tick, so
// frame 1 is the first frame shown.
std::int64_t clockNextTick();

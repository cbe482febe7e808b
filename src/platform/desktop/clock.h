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

// Called by every controller scan: sets now and returns true when the scan is to read the controls
// afresh, at most once a millisecond. On the virtual clock each scan costs 10 µs and every scan is
// checked; the host's clock costs more to read than an instruction, so on the real clock scans are
// let through by count between two readings: as many as took about an eighth of a millisecond the
// last time.
bool clockScanDue(std::int64_t& now);

// Returns at the next tick of the grid, with its frame number. The scans after it start their count
// afresh, since they come at another pace. The real clock starts again from 0 at the first tick, so
// frame 1 is the first frame shown.
std::int64_t clockNextTick();

std::int64_t desktopNow();   // the layer's clock, in nanoseconds
std::int64_t desktopFrame(); // the tick of the 60 Hz grid that the clock is in

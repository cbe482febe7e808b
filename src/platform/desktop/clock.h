// The layer's 60 Hz schedule, on the host's monotonic clock or on a virtual clock that starts at 0.
#pragma once

#include <cstdint>

inline constexpr std::int64_t kNsPerSecond = 1'000'000'000;
inline constexpr std::int64_t kFramesPerSecond = 60;
inline constexpr std::int64_t kScanStepNs = 10'000; // what one scan costs on the virtual clock

// The frame (tick of the 60 Hz grid) that time t falls in, and the time at which a frame starts.
inline std::int64_t frameAt(std::int64_t ns) {
    return ns * kFramesPerSecond / kNsPerSecond;
}
inline std::int64_t frameStart(std::int64_t frame) {
    return (frame * kNsPerSecond + kFramesPerSecond - 1) / kFramesPerSecond;
}

std::int64_t clockNow(); // nanoseconds since the layer's clock started

// For the checks that run on every pass: sets now and returns true when the clock is worth reading.
// The host's clock costs more to read than an instruction, so on the real clock calls are let
// through by count between two readings: as many as took about an eighth of a millisecond the last
// time. A vertical-sync wait starts the count afresh, since the passes after it come at another pace.
bool clockDue(std::int64_t& now);
void clockScanStep();         // the virtual clock's cost of one scan; nothing on the real clock
std::int64_t clockNextTick(); // returns at the next tick of the grid, with its frame number

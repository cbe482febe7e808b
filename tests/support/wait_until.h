// Waiting for something that another process does: it is asked again and again, a pause apart, until
// it holds or the time is up.
#pragma once

#include <chrono>
#include <functional>

// How long the tests wait for anything before they give up.
inline constexpr std::chrono::seconds kWaitLimit{10};

// Calls `done` until it returns true, `pause` apart, for `limit` at most; whether it returned true. It
// is called at least once, and once more when the time is up.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds pause,
               std::chrono::milliseconds limit = kWaitLimit);

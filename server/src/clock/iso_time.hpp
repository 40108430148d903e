#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace veridraft::clock {

using TimePoint = std::chrono::system_clock::time_point;

// "2026-12-16T03:17:00.123456Z": fixed width, so text order is time order.
std::string iso(TimePoint time);
inline std::string now_iso() { return iso(std::chrono::system_clock::now()); }
// Parses ISO-8601 text (with Z or an offset, optional fraction) or a number of milliseconds.
std::optional<TimePoint> parse_iso(std::string_view text);
std::int64_t unix_seconds(TimePoint time);

}  // namespace veridraft::clock

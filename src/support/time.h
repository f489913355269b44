#pragma once
// Timestamps as stored in transform results.
#include <chrono>
#include <string>

namespace tovk::time {

// RFC 3339 in UTC: "2025-01-31T09:05:07+00:00"; a fraction only when the sub-second
// part is not zero: 3 digits for whole milliseconds, else 6 for whole microseconds,
// else 9; the offset is always "+00:00", never "Z". Pure.
std::string format_rfc3339_utc(std::chrono::system_clock::time_point t);

// The current time in that form.
std::string now_rfc3339_utc();

} // namespace tovk::time

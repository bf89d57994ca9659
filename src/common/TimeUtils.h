#pragma once

#include <cstddef>
#include <cstdint>

namespace Tenvik {

// Wall-clock milliseconds since 1970-01-01 00:00:00 UTC (not a monotonic clock): the time that
// values are stamped with. It jumps when the system's time is set.
uint64_t nowMs();

// Milliseconds on a clock that only counts elapsed time, from an unspecified start: for
// measuring how long something took, which a correction of the wall clock must not distort.
uint64_t elapsedMs();

// Room for the longest text of formatTimestamp, its terminating NUL included.
inline constexpr size_t kTimestampTextSize = 32;

// Writes "YYYY-MM-DD HH:MM:SS.mmm" into `text`, in the local time zone when `local` is set,
// in UTC otherwise, and returns `text`. A year past 9999 takes as many digits as it needs. A
// local time the C runtime cannot convert comes out as its decimal millisecond count.
// Allocates nothing, so a log line that carries times costs no allocation either.
const char* formatTimestamp(uint64_t ms, bool local, char (&text)[kTimestampTextSize]);

}  // namespace Tenvik

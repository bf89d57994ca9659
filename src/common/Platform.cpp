/*
 * Reads the system's two clocks in milliseconds, on each platform with its own calls, and turns a
 * count of seconds into a calendar date and time. UTC is worked out here with integer arithmetic,
 * while local time goes through the C runtime's localtime. Under emulated thread_local it also
 * makes the runtime's per-thread exception state early.
 */
#include "common/Platform.h"

#include <ctime>
#include <limits>

#if defined(_WIN32)
// The C++ runtime's headers may have defined these already.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <time.h>
#endif

#if TENVIK_EMULATED_THREAD_LOCAL
#include <cxxabi.h>
#endif

namespace Tenvik {
namespace {

constexpr uint64_t kSecondsPerDay = 86400;

// The civil date of a day count since 1970-01-01, on 400-year cycles of 146097 days that
// start on 1 March, so that the leap day falls at the end of each cycle year.
void civilFromDays(uint64_t daysSince1970, CalendarTime& date) {
    constexpr uint64_t daysFromCycleStartTo1970 = 719468;  // 0000-03-01 to 1970-01-01
    const uint64_t days = daysSince1970 + daysFromCycleStartTo1970;
    const uint64_t cycle = days / 146097;
    const uint64_t dayOfCycle = days % 146097;
    // Removes the cycle's leap days before dividing by 365. For 1970-01-01, days is 719468, giving
    // cycle 4 and dayOfCycle 135080; (135080 - 92 + 3 - 0) / 365 gives yearOfCycle 369, dayOfYear
    // 306 and monthFromMarch 10.
    const uint64_t yearOfCycle =
        (dayOfCycle - dayOfCycle / 1460 + dayOfCycle / 36524 - dayOfCycle / 146096) / 365;
    const uint64_t dayOfYear =
        dayOfCycle - (365 * yearOfCycle + yearOfCycle / 4 - yearOfCycle / 100);
    const uint64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    // Continuing that example: 306 - 1532 / 5 + 1 gives day 1.
    date.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    // monthFromMarch 0 is March, so 10 and 11 are January and February. Those months belong to the
    // next civil year, hence the extra year on the next line: 4 * 400 + 369 + 1 gives 1970.
    date.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    date.year = static_cast<int64_t>(cycle * 400 + yearOfCycle + (date.month <= 2 ? 1 : 0));
}

#if defined(_WIN32)
// A FILETIME counts 100-nanosecond intervals since 1601-01-01 00:00:00 UTC.
constexpr uint64_t kFileTimeTicksPerMs = 10000;
// 11644473600 is the number of seconds from 1601-01-01 to 1970-01-01.
constexpr uint64_t kFileTimeTicksFrom1601To1970 = 11644473600ull * 1000 * kFileTimeTicksPerMs;
#else
uint64_t millisecondsOf(clockid_t clock) {
    timespec now{};
    // A failed read or a time before 1970 gives 0, as documented for both clocks.
    if (clock_gettime(clock, &now) != 0 || now.tv_sec < 0) {
        return 0;
    }
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}
#endif

bool runtimeLocalTime(std::time_t time, std::tm& calendar) {
#if defined(_WIN32)
    return localtime_s(&calendar, &time) == 0;
#else
    return localtime_r(&time, &calendar) != nullptr;
#endif
}

}  // namespace

#if defined(_WIN32)
uint64_t systemWallClockMs() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    const uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return ticks < kFileTimeTicksFrom1601To1970
               ? 0
               : (ticks - kFileTimeTicksFrom1601To1970) / kFileTimeTicksPerMs;
}

uint64_t systemElapsedMs() {
    LARGE_INTEGER counter{};
    LARGE_INTEGER perSecond{};
    if (!QueryPerformanceCounter(&counter) || !QueryPerformanceFrequency(&perSecond) ||
        counter.QuadPart < 0 || perSecond.QuadPart <= 0) {
        return 0;
    }
    // Whole seconds first, then the rest: counter * 1000 alone could overflow.
    const auto ticks = static_cast<uint64_t>(counter.QuadPart);
    const auto frequency = static_cast<uint64_t>(perSecond.QuadPart);
    // For example, 25 ticks at 10 per second give 2 * 1000 + 5 * 1000 / 10, which is 2500 ms.
    return ticks / frequency * 1000 + ticks % frequency * 1000 / frequency;
}
#else
uint64_t systemWallClockMs() { return millisecondsOf(CLOCK_REALTIME); }

uint64_t systemElapsedMs() { return millisecondsOf(CLOCK_MONOTONIC); }
#endif

void prepareThreadExceptionState() noexcept {
#if TENVIK_EMULATED_THREAD_LOCAL
    // Declared without side effects: the result is kept so that the call is made.
    abi::__cxa_eh_globals* volatile state = abi::__cxa_get_globals();
    static_cast<void>(state);
#endif
}

CalendarTime utcCalendarTime(uint64_t seconds) {
    CalendarTime utc;
    // Whole days give the date; the remainder, 0 to 86399, gives the time of day.
    civilFromDays(seconds / kSecondsPerDay, utc);
    const uint64_t secondOfDay = seconds % kSecondsPerDay;
    utc.hour = static_cast<int>(secondOfDay / 3600);
    utc.minute = static_cast<int>(secondOfDay / 60 % 60);
    utc.second = static_cast<int>(secondOfDay % 60);
    return utc;
}

bool localCalendarTime(uint64_t seconds, CalendarTime& local) {
    // A larger value would change when cast to a narrower or signed time_t, and a different time
    // would be converted.
    if (seconds > static_cast<uint64_t>(std::numeric_limits<std::time_t>::max())) {
        return false;
    }
    std::tm calendar{};
    if (!runtimeLocalTime(static_cast<std::time_t>(seconds), calendar)) {
        return false;
    }
    // std::tm counts years from 1900 and months from 0.
    local.year = static_cast<int64_t>(calendar.tm_year) + 1900;
    local.month = calendar.tm_mon + 1;
    local.day = calendar.tm_mday;
    local.hour = calendar.tm_hour;
    local.minute = calendar.tm_min;
    local.second = calendar.tm_sec;
    return true;
}

}  // namespace Tenvik

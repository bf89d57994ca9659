#include "common/TimeUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ScopedTimeZone.h"
#include "TestClock.h"

namespace Tenvik {
namespace {

using TenvikTest::TestClock;

// nowMs reads the wall clock and elapsedMs the clock of elapsed time: setting the wall clock
// moves only the first, time passing moves both.
TEST(Clocks, WallClockAndElapsedTime) {
    EXPECT_EQ(nowMs(), TestClock::wallStart);
    EXPECT_EQ(elapsedMs(), TestClock::elapsedStart);
    TestClock::advance(1500);
    EXPECT_EQ(nowMs(), TestClock::wallStart + 1500);
    EXPECT_EQ(elapsedMs(), TestClock::elapsedStart + 1500);
    TestClock::setWall(946684800000);
    EXPECT_EQ(nowMs(), 946684800000u);
    EXPECT_EQ(elapsedMs(), TestClock::elapsedStart + 1500);
}

// The system's own clocks, as the library reads them outside the tests: the wall clock in
// milliseconds since 1970 (a time of this century, not seconds nor microseconds), and an
// elapsed-time clock that does not count from 1970 and never goes back.
TEST(Clocks, SystemClocks) {
    const TestClock::SystemClocks system;
    const uint64_t wall = nowMs();
    EXPECT_GT(wall, 1577836800000u);  // 2020-01-01
    EXPECT_LT(wall, 4102444800000u);  // 2100-01-01
    uint64_t last = elapsedMs();
    EXPECT_LT(last, 1577836800000u);
    for (int i = 0; i < 1000; ++i) {
        const uint64_t next = elapsedMs();
        ASSERT_GE(next, last);
        last = next;
    }
}

std::string formatted(uint64_t ms, bool local) {
    char text[kTimestampTextSize];
    return formatTimestamp(ms, local, text);
}

struct TimestampCase {
    uint64_t ms;
    std::string expected;
};
class FormatUtc : public ::testing::TestWithParam<TimestampCase> {};
TEST_P(FormatUtc, DateTimeAndMilliseconds) {
    EXPECT_EQ(formatted(GetParam().ms, false), GetParam().expected);
}
// Leap days (2000 has one, 2100 has none), years of five digits and more, up to the largest
// time: the calendar holds for every value.
INSTANTIATE_TEST_SUITE_P(Cases, FormatUtc,
                         ::testing::Values(TimestampCase{946684800123, "2000-01-01 00:00:00.123"},
                                           TimestampCase{946684800007, "2000-01-01 00:00:00.007"},
                                           TimestampCase{946684800000, "2000-01-01 00:00:00.000"},
                                           TimestampCase{0, "1970-01-01 00:00:00.000"},
                                           TimestampCase{1781234567089, "2026-06-12 03:22:47.089"},
                                           TimestampCase{4102444799999,
                                                         "2099-12-31 23:59:59.999"},
                                           TimestampCase{951782400000, "2000-02-29 00:00:00.000"},
                                           TimestampCase{4107542399999,
                                                         "2100-02-28 23:59:59.999"},
                                           TimestampCase{4107542400000,
                                                         "2100-03-01 00:00:00.000"},
                                           TimestampCase{253402300800000,
                                                         "10000-01-01 00:00:00.000"},
                                           TimestampCase{UINT64_MAX,
                                                         "584556019-04-03 14:25:51.615"}));

TEST(FormatLocal, UsesTheLocalTimeZone) {
    const TenvikTest::ScopedTimeZone zone("XYZ-2");  // two hours east of UTC
    EXPECT_EQ(formatted(946684800123, true), "2000-01-01 02:00:00.123");
    EXPECT_EQ(formatted(946684800123, false), "2000-01-01 00:00:00.123");
    EXPECT_EQ(formatted(946681200005, true), "2000-01-01 01:00:00.005");
}

TEST(FormatLocal, ALocalTimeMayFallBeforeTheEpoch) {
    const TenvikTest::ScopedTimeZone zone("XYZ+5");  // five hours west of UTC
    EXPECT_EQ(formatted(0, true), "1969-12-31 19:00:00.000");
}

}  // namespace
}  // namespace Tenvik

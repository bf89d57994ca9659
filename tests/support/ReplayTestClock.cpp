// The clock of the replay example as the suite builds it (REPLAY_TEST_CLOCK_SECOND): the test
// clock, which the library reads too, standing still at a moment of its own, away from every
// time that the captures carry, so that host-clock times print as such.
#include <cstdint>

#include "TestClock.h"

namespace {

constexpr uint64_t replayMoment = 1800000000000;  // 2027-01-15 08:00:00 UTC

const bool set = [] {
    TenvikTest::TestClock::setWall(replayMoment);
    return true;
}();

}  // namespace

extern "C" uint64_t testClockWallSecond(void) {
    return TenvikTest::TestClock::wallMs() / 1000;
}

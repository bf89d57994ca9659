// Every test of a GoogleTest program starts with the test clock at its starting moment,
// whatever the tests before it, in whichever order they ran, did to it.
#include <gtest/gtest.h>

#include "TestClock.h"

namespace {

class TestClockReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { TenvikTest::TestClock::reset(); }
};

// Appended while the program starts, before GoogleTest runs anything; GoogleTest owns it.
const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestClockReset);
    return true;
}();

}  // namespace

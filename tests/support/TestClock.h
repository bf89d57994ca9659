#pragma once

#include <atomic>
#include <cstdint>

namespace TenvikTest {

// The two clocks the library reads in a test program, in place of the system's: the wall
// clock that stamps values, and the clock of elapsed time that times downloads.
// LibraryClockHooks.cpp hands them to the library's code, and to nothing else. Both stand
// still until a test moves them, and every test of a GoogleTest program starts from the same
// moment (TestClockReset.cpp): a test decides every time the library reads, and no test sees
// what another left behind.
class TestClock {
public:
    static constexpr uint64_t wallStart = 1700000000000;  // 2023-11-14 22:13:20 UTC
    static constexpr uint64_t elapsedStart = 86400000;    // a day after the system started

    static uint64_t wallMs() { return wall.load(); }
    static uint64_t elapsedMs() { return elapsed.load(); }

    // Time passes: both clocks move on by `ms`.
    static void advance(uint64_t ms) {
        wall += ms;
        elapsed += ms;
    }
    // The wall clock is set to `ms`, back or forth, as a user or a time service sets it; no
    // time passes.
    static void setWall(uint64_t ms) { wall = ms; }
    // Both clocks back at their starting moments.
    static void reset() {
        wall = wallStart;
        elapsed = elapsedStart;
    }

    // While one lives, the library reads the system's own clocks.
    class SystemClocks {
    public:
        SystemClocks() { ++systemReaders; }
        ~SystemClocks() { --systemReaders; }
        SystemClocks(const SystemClocks&) = delete;
        SystemClocks& operator=(const SystemClocks&) = delete;
    };
    static bool systemClocksInUse() { return systemReaders.load() > 0; }

private:
    static inline std::atomic<uint64_t> wall{wallStart};
    static inline std::atomic<uint64_t> elapsed{elapsedStart};
    static inline std::atomic<int> systemReaders{0};
};

}  // namespace TenvikTest

// Hands the test clock (TestClock.h) to the library in place of the system's clocks. The
// library reads time through two system functions only: clock_gettime, for CLOCK_REALTIME
// and CLOCK_MONOTONIC, and on Windows GetSystemTimePreciseAsFileTime and
// QueryPerformanceCounter with QueryPerformanceFrequency. Only the library's own calls are
// answered from the test clock: those of its shared library when the program loads it, else
// those of the program itself, which then holds the library's internals. Every other caller
// (GoogleTest's timing, the C++ runtime, libFuzzer) keeps the system's time.
#include "TestClock.h"

#if defined(_WIN32)

#include <cstdint>

#include "WindowsImports.h"

namespace {

using TenvikTest::TestClock;

using WallClock = void(WINAPI*)(LPFILETIME);
using Counter = BOOL(WINAPI*)(LARGE_INTEGER*);
WallClock systemWallClock = nullptr;
Counter systemCounter = nullptr;
Counter systemFrequency = nullptr;

// A FILETIME counts 100-nanosecond intervals since 1601-01-01 00:00:00 UTC.
constexpr uint64_t fileTimeTicksPerMs = 10000;
constexpr uint64_t fileTimeTicksFrom1601To1970 = 11644473600ull * 1000 * fileTimeTicksPerMs;

void WINAPI testWallClock(LPFILETIME time) {
    if (TestClock::systemClocksInUse()) {
        systemWallClock(time);
        return;
    }
    const uint64_t ticks = TestClock::wallMs() * fileTimeTicksPerMs + fileTimeTicksFrom1601To1970;
    time->dwLowDateTime = static_cast<DWORD>(ticks);
    time->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

// The elapsed clock as a counter of milliseconds: 1000 counts a second.
BOOL WINAPI testCounter(LARGE_INTEGER* counter) {
    if (TestClock::systemClocksInUse()) {
        return systemCounter(counter);
    }
    counter->QuadPart = static_cast<LONGLONG>(TestClock::elapsedMs());
    return TRUE;
}

BOOL WINAPI testFrequency(LARGE_INTEGER* frequency) {
    if (TestClock::systemClocksInUse()) {
        return systemFrequency(frequency);
    }
    frequency->QuadPart = 1000;
    return TRUE;
}

TenvikTest::ImportHook hooks[] = {
    {"GetSystemTimePreciseAsFileTime", reinterpret_cast<void**>(&systemWallClock),
     reinterpret_cast<void*>(&testWallClock)},
    {"QueryPerformanceCounter", reinterpret_cast<void**>(&systemCounter),
     reinterpret_cast<void*>(&testCounter)},
    {"QueryPerformanceFrequency", reinterpret_cast<void**>(&systemFrequency),
     reinterpret_cast<void*>(&testFrequency)},
};

// Installed while the program starts, before any test runs; the DLL is loaded by then.
struct ClockHooks {
    ClockHooks() {
        HMODULE library = GetModuleHandleA(TENVIK_SDK_DLL_NAME);
        TenvikTest::hookImports(library != nullptr ? library : GetModuleHandleW(nullptr), hooks);
    }
} clockHooks;

}  // namespace

#else

#include <dlfcn.h>
#include <link.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

using TenvikTest::TestClock;
using ClockGetTime = int (*)(clockid_t, timespec*);

// The executable segments of the library's code, and the clock_gettime that the program
// would call without this one.
struct LibraryCode {
    static constexpr int most = 8;
    uintptr_t begin[most] = {};
    uintptr_t end[most] = {};
    int count = 0;
    ClockGetTime system = nullptr;

    LibraryCode() {
        dl_iterate_phdr(&collect, this);
        system = reinterpret_cast<ClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
    }

    bool contains(const void* address) const {
        const auto at = reinterpret_cast<uintptr_t>(address);
        for (int i = 0; i < count; ++i) {
            if (at >= begin[i] && at < end[i]) {
                return true;
            }
        }
        return false;
    }

private:
    // The program is listed first, the shared objects after it: the library's own shared
    // object, once found, takes the program's place and ends the search.
    static int collect(dl_phdr_info* info, size_t, void* data) {
        auto* code = static_cast<LibraryCode*>(data);
        const char* name = info->dlpi_name;
        if (name == nullptr || name[0] == '\0') {
            code->addSegments(*info);
            return 0;
        }
        if (std::strstr(name, "libtenvik_sdk") == nullptr) {
            return 0;
        }
        code->count = 0;
        code->addSegments(*info);
        return 1;
    }

    void addSegments(const dl_phdr_info& info) {
        for (int i = 0; i < info.dlpi_phnum && count < most; ++i) {
            const auto& header = info.dlpi_phdr[i];
            if (header.p_type == PT_LOAD && (header.p_flags & PF_X) != 0) {
                begin[count] = info.dlpi_addr + header.p_vaddr;
                end[count] = begin[count] + header.p_memsz;
                ++count;
            }
        }
    }
};

const LibraryCode& libraryCode() {
    static const LibraryCode code;
    return code;
}

// Found while the program starts, so that no test's allocation count sees it.
const LibraryCode& foundAtStart = libraryCode();

int systemClockGetTime(clockid_t clock, timespec* time) {
    ClockGetTime system = libraryCode().system;
    if (system != nullptr) {
        return system(clock, time);
    }
    return static_cast<int>(syscall(SYS_clock_gettime, clock, time));
}

}  // namespace

// Takes the place of the C library's function for the whole program; the C library's own
// calls do not come here.
extern "C" int clock_gettime(clockid_t clock, timespec* time) noexcept {
    const void* caller = __builtin_return_address(0);
    const bool ours = clock == CLOCK_REALTIME || clock == CLOCK_MONOTONIC;
    if (!ours || TestClock::systemClocksInUse() || !libraryCode().contains(caller)) {
        return systemClockGetTime(clock, time);
    }
    const uint64_t ms = clock == CLOCK_REALTIME ? TestClock::wallMs() : TestClock::elapsedMs();
    time->tv_sec = static_cast<time_t>(ms / 1000);
    time->tv_nsec = static_cast<long>(ms % 1000 * 1000000);
    return 0;
}

#endif

/*
 * Makes the system's wall clock misbehave for a whole program, loaded with LD_PRELOAD: every
 * read of CLOCK_REALTIME (through clock_gettime, gettimeofday or time) gives what
 * TENVIK_WALL_CLOCK asks for:
 *   ticking    the time of the first read, plus 1 ms for each read since;
 *   still      the time of the first read, always;
 *   backwards  the real time, set back by another second every third read.
 * The test programs must pass under each: the library reads the test's own clock, and no
 * test may read the system's. Linux only.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdatomic.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

typedef int (*ClockGetTime)(clockid_t, struct timespec*);

static ClockGetTime systemClockGetTime(void) {
    static _Atomic(ClockGetTime) system;
    ClockGetTime found = atomic_load(&system);
    if (found == NULL) {
        void* symbol = dlsym(RTLD_NEXT, "clock_gettime");
        memcpy(&found, &symbol, sizeof found);
        atomic_store(&system, found);
    }
    return found;
}

static int64_t wallNanoseconds(int64_t real) {
    static atomic_llong reads;
    static atomic_llong first;
    const int64_t read = atomic_fetch_add(&reads, 1);
    long long expected = 0;
    atomic_compare_exchange_strong(&first, &expected, real);
    const int64_t start = atomic_load(&first);
    const char* mode = getenv("TENVIK_WALL_CLOCK");
    if (mode == NULL) {
        return real;
    }
    if (strcmp(mode, "ticking") == 0) {
        return start + read * 1000000;
    }
    if (strcmp(mode, "still") == 0) {
        return start;
    }
    if (strcmp(mode, "backwards") == 0) {
        return real - read / 3 * 1000000000;
    }
    return real;
}

int clock_gettime(clockid_t clock, struct timespec* time) {
    const int result = systemClockGetTime()(clock, time);
    if (result != 0 || clock != CLOCK_REALTIME) {
        return result;
    }
    const int64_t wall =
        wallNanoseconds((int64_t)time->tv_sec * 1000000000 + (int64_t)time->tv_nsec);
    time->tv_sec = (time_t)(wall / 1000000000);
    time->tv_nsec = (long)(wall % 1000000000);
    return 0;
}

int gettimeofday(struct timeval* restrict time, void* restrict zone) {
    struct timespec now;
    (void)zone;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
        return -1;
    }
    time->tv_sec = now.tv_sec;
    time->tv_usec = now.tv_nsec / 1000;
    return 0;
}

time_t time(time_t* out) {
    struct timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
        return (time_t)-1;
    }
    if (out != NULL) {
        *out = now.tv_sec;
    }
    return now.tv_sec;
}

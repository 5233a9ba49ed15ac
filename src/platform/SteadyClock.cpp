/*
 * Reads the monotonic clock for the counter, and the real-time clock in local time for seconds
 * since midnight.
 */
#include "platform/SteadyClock.h"

#include <ctime>

int64_t SteadyClock::Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Example: 3 s and 250 ns read as 3000000250 ticks.
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

float SteadyClock::SecondsSinceMidnight() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    const double seconds =
        local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + double(ts.tv_nsec) / 1e9;
    return float(seconds);
}

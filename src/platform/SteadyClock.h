#pragma once
// The real performance counter: CLOCK_MONOTONIC in nanoseconds.

#include "seams/Clock.h"

class SteadyClock : public Clock {
public:
    int64_t Now() override;
    int64_t Frequency() override { return 1'000'000'000; }
    float SecondsSinceMidnight() override;
};

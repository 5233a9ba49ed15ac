#pragma once
// The performance counter and the seconds-since-midnight clock.

#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    // Counter reading in ticks, and ticks per second.
    virtual int64_t Now() = 0;
    virtual int64_t Frequency() = 0;
    // The wall clock's seconds since local midnight.
    virtual float SecondsSinceMidnight() = 0;
    // Called by a waiting loop that has nothing to do until `deadline`. A real
    // clock returns at once (waits spin); a virtual clock jumps ahead.
    virtual void IdleUntil(int64_t deadline) { (void)deadline; }
    // Time passes whether or not anyone reads the clock, so a loop may run on
    // a thread of its own against it. A virtual clock runs only as it is read.
    virtual bool RunsOnItsOwn() const { return true; }
};

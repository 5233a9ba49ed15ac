#pragma once
// A performance counter that runs only when it is read or waited on, so that
// tests and the simulated apparatus can live through hours in milliseconds,
// the same way every time.

#include <set>

#include "seams/Clock.h"

class VirtualClock : public Clock {
public:
    explicit VirtualClock(int64_t frequency = 1'000'000'000, int64_t ticksPerRead = 1000)
        : frequency_(frequency), ticksPerRead_(ticksPerRead) {}

    int64_t Now() override {
        ticks_ += ticksPerRead_;
        return ticks_;
    }
    int64_t Frequency() override { return frequency_; }
    float SecondsSinceMidnight() override { return float(midnightSeconds_); }
    // Jumps ahead, but never past a moment something is due to happen.
    void IdleUntil(int64_t deadline) override {
        while (!wakeups_.empty() && *wakeups_.begin() <= ticks_) wakeups_.erase(wakeups_.begin());
        if (!wakeups_.empty() && *wakeups_.begin() < deadline)
            deadline = *wakeups_.begin();
        if (deadline > ticks_)
            ticks_ = deadline;
    }
    bool RunsOnItsOwn() const override { return false; }
    // A moment an idle jump must stop at (a queued test action, a simulated event).
    void AddWakeup(int64_t ticks) { wakeups_.insert(ticks); }

    // Test controls.
    int64_t Peek() const { return ticks_; }
    void Advance(int64_t ticks) { ticks_ += ticks; }
    void AdvanceSeconds(double seconds) { ticks_ += int64_t(seconds * double(frequency_)); }
    void SetFrequency(int64_t frequency) { frequency_ = frequency; }
    void SetTicksPerRead(int64_t ticks) { ticksPerRead_ = ticks; }
    void SetSecondsSinceMidnight(double seconds) { midnightSeconds_ = seconds; }

private:
    int64_t frequency_;
    int64_t ticksPerRead_;
    int64_t ticks_ = 0;
    double midnightSeconds_ = 0;
    std::set<int64_t> wakeups_;
};

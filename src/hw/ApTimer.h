#pragma once
// The precision timer: performance-counter ticks, count-down timer records,
// busy waits that keep the windows alive, and a seconds clock that never
// runs backwards: it starts from the wall clock's time of day and then counts
// the steady counter, so it carries on across midnight and takes no notice of
// the wall clock being set back or forward.

#include <cstdint>

// A count-down timer, owned by the caller.
struct ApTimerRecord {
    int64_t start = 0;
    int64_t deadline = 0;
};

struct ApTimerState {
    int64_t frequency = 0;    // ticks per second, read at Initialise
    double startSeconds = 0;  // the wall clock's seconds since midnight at Initialise
    int64_t startTicks = 0;   // the counter at that moment
};
extern ApTimerState ApTimerGlobals;

namespace ApTimer {
// Reads and keeps the counter frequency and restarts the seconds clock.
void Initialise();
int64_t Frequency();
int64_t Now();

void Start(ApTimerRecord& timer, float seconds);
void Restart(ApTimerRecord& timer);
bool Expired(const ApTimerRecord& timer);
double Elapsed(const ApTimerRecord& timer);
double Remaining(const ApTimerRecord& timer);

// Spin, letting window events run on every pass, until the time is up.
void Wait(float seconds);
void WaitMs(float milliseconds);

// Seconds since midnight of the day the program started, monotonic.
double Seconds();

// The start-up requirement on the counter: ticks per second it must reach.
inline constexpr int64_t MinimumFrequency = 50000;
}  // namespace ApTimer

#include "hw/ApTimer.h"

#include <cmath>
#include <limits>

#include "seams/Services.h"

ApTimerState ApTimerGlobals;

namespace ApTimer {

void Initialise() {
    ApTimerGlobals.frequency = Svc().clock->Frequency();
    ApTimerGlobals.startSeconds = Svc().clock->SecondsSinceMidnight();
    ApTimerGlobals.startTicks = Svc().clock->Now();
}

int64_t Frequency() {
    return ApTimerGlobals.frequency;
}

int64_t Now() {
    return Svc().clock->Now();
}

namespace {

constexpr int64_t kLatest = std::numeric_limits<int64_t>::max();
constexpr int64_t kEarliest = std::numeric_limits<int64_t>::min();

// a + b, held at the ends of the counter's range instead of wrapping: a wait
// too long to count is a wait that never ends.
int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? kLatest : kEarliest;
    return sum;
}

int64_t SaturatingSubtract(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? kLatest : kEarliest;
    return difference;
}

// A real number of ticks as a count, held within the counter's range; NaN
// counts as no time.
int64_t TickCount(double ticks) {
    if (std::isnan(ticks))
        return 0;
    if (ticks >= 0x1p63)
        return kLatest;
    if (ticks < -0x1p63)
        return kEarliest;
    return int64_t(ticks);
}

}  // namespace

void Start(ApTimerRecord& timer, float seconds) {
    timer.start = Now();
    // Halves round to even, like every conversion of a real to a count here.
    const double ticks = std::nearbyint(double(ApTimerGlobals.frequency) * double(seconds));
    timer.deadline = SaturatingAdd(timer.start, TickCount(ticks));
}

void Restart(ApTimerRecord& timer) {
    const int64_t duration = SaturatingSubtract(timer.deadline, timer.start);
    timer.start = Now();
    timer.deadline = SaturatingAdd(timer.start, duration);
}

bool Expired(const ApTimerRecord& timer) {
    return Now() > timer.deadline;
}

double Elapsed(const ApTimerRecord& timer) {
    if (ApTimerGlobals.frequency == 0)
        return 0;
    return double(SaturatingSubtract(Now(), timer.start)) / double(ApTimerGlobals.frequency);
}

double Remaining(const ApTimerRecord& timer) {
    if (ApTimerGlobals.frequency == 0)
        return 0;
    return double(SaturatingSubtract(timer.deadline, Now())) / double(ApTimerGlobals.frequency);
}

void Wait(float seconds) {
    ApTimerRecord timer;
    Start(timer, seconds);
    do {
        DoEvents();
        Svc().clock->IdleUntil(SaturatingAdd(timer.deadline, 1));
    } while (!Expired(timer));
}

void WaitMs(float milliseconds) {
    Wait(milliseconds / 1000.0f);
}

double Seconds() {
    if (ApTimerGlobals.frequency == 0)
        return ApTimerGlobals.startSeconds;
    const int64_t ticks = SaturatingSubtract(Now(), ApTimerGlobals.startTicks);
    return ApTimerGlobals.startSeconds + double(ticks) / double(ApTimerGlobals.frequency);
}

}  // namespace ApTimer

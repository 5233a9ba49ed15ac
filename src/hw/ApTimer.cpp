#include "hw/ApTimer.h"

#include <cmath>

#include "core/Services.h"

ApTimerState ApTimerGlobals;

namespace ApTimer {

void Initialise() {
    ApTimerGlobals.frequency = Svc().clock->Frequency();
    ApTimerGlobals.dayOffset = 0;
    ApTimerGlobals.lastSeconds = Svc().clock->SecondsSinceMidnight();
}

int64_t Frequency() {
    return ApTimerGlobals.frequency;
}

int64_t Now() {
    return Svc().clock->Now();
}

void Start(ApTimerRecord& timer, float seconds) {
    timer.start = Now();
    // Halves round to even, like every conversion of a real to a count here.
    const double ticks = std::nearbyint(double(ApTimerGlobals.frequency) * double(seconds));
    timer.deadline = timer.start + int64_t(ticks);
}

void Restart(ApTimerRecord& timer) {
    const int64_t duration = timer.deadline - timer.start;
    timer.start = Now();
    timer.deadline = timer.start + duration;
}

bool Expired(const ApTimerRecord& timer) {
    return Now() > timer.deadline;
}

double Elapsed(const ApTimerRecord& timer) {
    if (ApTimerGlobals.frequency == 0)
        return 0;
    return double(Now() - timer.start) / double(ApTimerGlobals.frequency);
}

double Remaining(const ApTimerRecord& timer) {
    if (ApTimerGlobals.frequency == 0)
        return 0;
    return double(timer.deadline - Now()) / double(ApTimerGlobals.frequency);
}

void Wait(float seconds) {
    ApTimerRecord timer;
    Start(timer, seconds);
    do {
        DoEvents();
        Svc().clock->IdleUntil(timer.deadline + 1);
    } while (!Expired(timer));
}

void WaitMs(float milliseconds) {
    Wait(milliseconds / 1000.0f);
}

double Seconds() {
    double sum = double(Svc().clock->SecondsSinceMidnight()) + ApTimerGlobals.dayOffset;
    while (sum < ApTimerGlobals.lastSeconds) {
        ApTimerGlobals.dayOffset += 86400;
        sum += 86400;
    }
    ApTimerGlobals.lastSeconds = sum;
    return sum;
}

}  // namespace ApTimer

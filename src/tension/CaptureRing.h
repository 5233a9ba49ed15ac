#pragma once
// The load-time record of a tensile run: load, position, time and servo
// speed, sampled from the move loop while the fiber is pulled. It keeps the
// latest 1000 samples; a sample is taken when the sample interval has passed
// or the load has climbed another load step, so a fast rise is recorded
// densely and a slow one still at the interval.
//
// Samples are taken inside the move loop: the record is fixed in size and
// nothing here allocates.

#include <array>
#include <vector>
#include <cstdint>

#include "hw/ApTimer.h"

inline constexpr int kCaptureSamples = 1000;

// The latest load reading of the run.
struct TensionLoadGlobals {
    double CurrentLoad = 0;         // N, total load on the specimen
    int32_t ControllerClockMs = 0;  // the controller's sample count of that reading
};
extern TensionLoadGlobals TensionLoad;

struct CaptureRing {
    std::array<double, kCaptureSamples> time{};  // s, the controller's clock
    std::array<double, kCaptureSamples> load{};  // N
    std::array<int32_t, kCaptureSamples> position{};  // steps
    std::array<double, kCaptureSamples> speed{};      // steps/s, the servo's
    // Where the next sample goes (0-based); once the record is full it
    // wraps to the start and `wrapped` is set.
    int next = 0;
    bool wrapped = false;
    float sampleInterval = 0;  // s
    float loadStep = 0.2f;     // N
    float nextThreshold = 0;   // N
    // Samples are taken only between CaptureStart and CaptureStop.
    bool running = false;
    ApTimerRecord timer;
};
extern CaptureRing Capture;

// A new record, sampled at least every `sampleInterval` seconds.
void CaptureStart(float sampleInterval);
// Takes a sample of TensionLoad, the motor's position and the servo's speed
// when the interval is up or the load is above the next threshold; true
// when it took one.
bool CaptureSample();
// No more samples; the record stays for the analysis.
void CaptureStop();
// How many samples the record holds.
int CapturedCount();

// One sample of the record for a plot: seconds since its first sample, N.
struct LoadTimePoint {
    double seconds = 0;
    double load = 0;
};
// The record's samples in time order (the controller's clock); empty when
// none were taken.
std::vector<LoadTimePoint> CapturedLoadTime();

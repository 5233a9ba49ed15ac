/*
 * Keeps a fixed ring of samples during a tensile pull. CaptureStart resets the ring and starts the
 * timer. CaptureSample, called from the move loop, stores a sample and advances the write index,
 * and CaptureStop ends sampling. CapturedLoadTime unrolls the ring from its oldest sample and
 * returns the samples in time order.
 */
#include "tension/CaptureRing.h"

#include <algorithm>

#include "hw/Motor.h"
#include "tension/Servo.h"

TensionLoadGlobals TensionLoad;
CaptureRing Capture;

namespace {

constexpr float kLoadStep = 0.2f;  // N

}  // namespace

void CaptureStart(float sampleInterval) {
    Capture.next = 0;
    Capture.wrapped = false;
    Capture.loadStep = kLoadStep;
    Capture.nextThreshold = 0;
    Capture.sampleInterval = sampleInterval;
    Capture.running = true;
    ApTimer::Start(Capture.timer, sampleInterval);
}

bool CaptureSample() {
    if (!Capture.running)
        return false;
    // The threshold rises one step per sample, however far the load has jumped. Starting from 0
    // with a load of 1.0 N, samples are taken on consecutive calls at thresholds 0, 0.2, 0.4, 0.6
    // and 0.8, until the threshold passes the load.
    if (!ApTimer::Expired(Capture.timer) && !(TensionLoad.CurrentLoad > Capture.nextThreshold))
        return false;
    ApTimer::Restart(Capture.timer);
    Capture.nextThreshold += Capture.loadStep;
    const auto at = std::size_t(Capture.next);
    Capture.load[at] = TensionLoad.CurrentLoad;
    Capture.position[at] = Motor.MotorPosition;
    Capture.time[at] = double(TensionLoad.ControllerClockMs) / 1000;
    Capture.speed[at] = ServoSpeed();
    if (++Capture.next == kCaptureSamples) {
        Capture.next = 0;
        Capture.wrapped = true;
    }
    return true;
}

void CaptureStop() {
    Capture.running = false;
}

int CapturedCount() {
    return Capture.wrapped ? kCaptureSamples : Capture.next;
}

std::vector<LoadTimePoint> CapturedLoadTime() {
    const int n = CapturedCount();
    // Once the ring has wrapped with next = 3, the oldest sample is at index 3, so the order is 3
    // to 999, then 0 to 2.
    const int oldest = Capture.wrapped ? Capture.next : 0;
    std::vector<LoadTimePoint> points;
    points.reserve(size_t(n));
    for (int k = 0; k < n; ++k) {
        const auto i = size_t((oldest + k) % kCaptureSamples);
        points.push_back({Capture.time[i], Capture.load[i]});
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const LoadTimePoint& a, const LoadTimePoint& b) { return a.seconds < b.seconds; });
    // Each time is shifted so that the earliest sample is at 0 s.
    if (!points.empty()) {
        const double origin = points.front().seconds;
        for (LoadTimePoint& p : points) p.seconds -= origin;
    }
    return points;
}

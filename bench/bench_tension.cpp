// The analysis of a tension run's full load-time record (1000 samples of a
// wrapped capture, the break sample written last out of time order), beside
// its goal of 50 ms; the row and the load-time text of that record are timed
// too.
//
// Usage: bench_tension [--runs N]   (default 50 analyses)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hw/ApTimer.h"
#include "hw/Motor.h"
#include "mechanics/Fiber.h"
#include "params/Parameters.h"
#include "startup/FixProgramType.h"
#include "startup/ProgramState.h"
#include "support/ProgramFixture.h"
#include "tension/CaptureRing.h"
#include "tension/Servo.h"
#include "tension/TensionAnalysis.h"
#include "BenchTiming.h"

namespace {

constexpr double kGoalMs = 50;

void Sample(TestServices& services, double clockSeconds, double totalLoad, int32_t position,
            double speed) {
    // The test services' clock steps one second per sample, whatever clockSeconds says, so it runs
    // apart from the controller clock stored below.
    services.clock.AdvanceSeconds(1);
    TensionLoad.CurrentLoad = totalLoad;
    // Seconds become whole milliseconds; the peak sample's 309.75 s is stored as 309750.
    TensionLoad.ControllerClockMs = int32_t(std::lround(clockSeconds * 1000));
    Motor.MotorPosition = position;
    Servo.Speed = speed;
    CaptureSample();
}

// 1200 samples of a pull at 10 MPa/s with scatter; the peak sample comes
// last, after two of the fall.
void FillCapture(TestServices& services) {
    CaptureStart(0.5f);
    const int samples = 1200;
    // The 0.25 s spacing times 10 MPa/s gives 2.5 MPa per step, plus a scatter of at most 0.4 MPa
    // and a 1 MPa offset; k = 0 gives 1 MPa.
    auto stressAt = [](int k) { return 10 * 0.25 * k + 0.4 * std::sin(1.7 * k) + 1; };
    // The last index is held back so that the peak sample can be written after the two fall
    // samples.
    for (int k = 0; k < samples - 1; ++k)
        Sample(services, 10 + 0.25 * k, FiberLoad2Total(Stress2Load(stressAt(k))),
               20000 + 100 * k / 4, 200 + 2 * std::sin(0.9 * k));
    // With 1200 samples this is 10 + 0.25 × 1199 = 309.75 s.
    const double peakTime = 10 + 0.25 * (samples - 1);
    // The two fall samples carry almost no load, positions 50020 and 50040, and times later than
    // the peak's.
    Sample(services, peakTime + 0.1, 0.01, 20000 + 100 * samples / 4 + 20, 900);
    Sample(services, peakTime + 0.2, 0.01, 20000 + 100 * samples / 4 + 40, 1400);
    // The peak goes in last but keeps its earlier time, 309.75 s, and position 49975, below both
    // fall samples.
    Sample(services, peakTime, FiberLoad2Total(Stress2Load(stressAt(samples - 1))),
           20000 + 100 * (samples - 1) / 4, 200);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = RunsFromArguments(argc, argv, 50);

    TestServices services;
    ResetProgramState();
    FixProgramType(ProgramKind::Kortel);
    InitFiber(false);
    ApTimer::Initialise();
    Param.MicronsPerStep = 0.5;
    Param.GaugeLength = 500;
    Param.CoatingEA = 40;
    Param.RateCalculationPct = 80;
    FillCapture(services);

    std::vector<double> analysis, row, text;
    bool analysed = true;
    for (int i = 0; i < runs; ++i) {
        // analysed is ANDed over the runs, so a single failed analysis makes the check below fail.
        analysis.push_back(
            MillisecondsOf([&] { analysed = AnalyseTensionRecord(9000) && analysed; }));
        row.push_back(MillisecondsOf([] { (void)TensionResultRow(); }));
        text.push_back(MillisecondsOf([] { (void)LT_Data_String(); }));
    }
    // A full ring is needed: the 1201 samples written must have wrapped the capture so that the
    // record holds exactly kCaptureSamples.
    if (!analysed || TensionResult.record.count != kCaptureSamples) {
        std::printf("FAIL: the record was not analysed (%d samples)\n", TensionResult.record.count);
        return 1;
    }
    // After sorting, back() is the worst run and index size/2 the median; with 50 runs that is
    // element 25.
    std::sort(analysis.begin(), analysis.end());
    std::sort(row.begin(), row.end());
    std::sort(text.begin(), text.end());
    const double worst = analysis.back();
    std::printf("analysis of %d samples: median %.3f ms, worst %.3f ms (goal <= %.0f ms) %s\n",
                TensionResult.record.count, analysis[analysis.size() / 2], worst, kGoalMs,
                worst <= kGoalMs ? "ok" : "OVER");
    // first and maximum are inclusive, hence the + 1.
    std::printf("  analysed %d points, stress rate %.4f MPa/s\n",
                TensionResult.record.maximum - TensionResult.record.first + 1,
                TensionResult.rates.stressRate);
    std::printf("datasheet row: median %.3f ms\n", row[row.size() / 2]);
    std::printf("load-time text: median %.3f ms\n", text[text.size() / 2]);
    // Only the worst analysis decides the exit status; the median times are printed but never
    // checked.
    return worst <= kGoalMs ? 0 : 1;
}

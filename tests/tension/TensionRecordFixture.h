#pragma once
// A tension tester with a load-time record filled by hand through the
// capture: a loading curve at a known stress rate with some scatter, and the
// fall of the break after it.

#include <cmath>
#include <cstdint>
#include <vector>

#include "hw/ApTimer.h"
#include "hw/Motor.h"
#include "mechanics/Fiber.h"
#include "params/Parameters.h"
#include "support/ProgramFixture.h"
#include "tension/CaptureRing.h"
#include "tension/Servo.h"
#include "tension/TensionAnalysis.h"

struct RecordSample {
    double clockSeconds = 0;  // the controller's clock
    double totalLoad = 0;     // N
    int32_t position = 0;     // steps
    double speed = 0;         // steps/s
};

class TensionRecordFixture : public ProgramFixture {
protected:
    void SetUp() override {
        StartAs(ProgramKind::Kortel);
        InitFiber(false);
        ApTimer::Initialise();
        Param.MicronsPerStep = 0.5;
        Param.GaugeLength = 500;
        Param.FiberDiameter = 125;
        Param.Modulus = 72;
        Param.ModulusA = 2.125;
        Param.CoatingEA = 40;
        Param.RateCalculationPct = 80;
        Param.SpecimenCount = 7;
        CaptureStart(0.5f);
    }

    // One sample through the capture, as the move loop takes it once the
    // sample interval is over.
    void Take(const RecordSample& s) {
        clock.AdvanceSeconds(1);
        TensionLoad.CurrentLoad = s.totalLoad;
        TensionLoad.ControllerClockMs = int32_t(std::lround(s.clockSeconds * 1000));
        Motor.MotorPosition = s.position;
        Servo.Speed = s.speed;
        ASSERT_TRUE(CaptureSample());
    }
    void TakeAll(const std::vector<RecordSample>& samples) {
        for (const RecordSample& s : samples) Take(s);
    }

    // `count` samples 0.25 s apart from `startSeconds`: the stress climbs at
    // `stressRate` MPa/s and the carriage at about 100 steps/s, each with a
    // scatter that a straight line does not fit exactly. The stress still
    // rises at every sample while the scatter stays below a fifth of a step.
    static std::vector<RecordSample> LoadingCurve(int count, double startSeconds,
                                                  double stressRate = 60) {
        const double scatter = stressRate * 0.25 / 5;
        std::vector<RecordSample> samples;
        for (int k = 0; k < count; ++k) {
            const double t = startSeconds + 0.25 * k;
            const double elapsed = 0.25 * k;
            const double stress = stressRate * elapsed + scatter * std::sin(1.7 * k) + 1.5;
            const double glass = Stress2Load(stress);
            RecordSample s;
            s.clockSeconds = t;
            s.totalLoad = FiberLoad2Total(glass);
            s.position = 20000 + int32_t(std::lround(100 * elapsed + 4 * std::cos(2.3 * k)));
            s.speed = 200 + 2 * std::sin(0.9 * k);
            samples.push_back(s);
        }
        return samples;
    }

    // The fall after the break: the load gone, the servo speeding up.
    static void AppendBreak(std::vector<RecordSample>& samples, int count = 3) {
        const RecordSample last = samples.back();
        for (int k = 1; k <= count; ++k) {
            RecordSample s = last;
            s.clockSeconds += 0.25 * k;
            s.totalLoad = 0.01;
            s.position += 30 * k;
            s.speed = last.speed * (1.5 + k);
            samples.push_back(s);
        }
    }
};

// The glass load the fiber model gives for a recorded total load.
inline double GlassLoad(double totalLoad) {
    double stress = 0, strain = 0;
    return TotalLoad2Fiber(totalLoad, stress, strain);
}

#pragma once
// A tension tester's servo with its speed factors and information box
// recorded, on the virtual clock; the controller's clock is kept by the test.

#include <cmath>

#include "ServoTestDoubles.h"
#include "hw/ApTimer.h"
#include "mechanics/Fiber.h"
#include "params/Parameters.h"
#include "support/ProgramFixture.h"
#include "tension/Servo.h"

class ServoFixture : public ProgramFixture {
protected:
    void SetUp() override {
        StartAs(ProgramKind::Kortel);
        InitFiber(false);
        ApTimer::Initialise();
        Param.MaxStepRate = 5000;
        Param.MinServoLoad = 0.5f;
        Param.ComplianceFactor = 1.3f;
        Param.ExptType = 1;
        Param.ExptStressRate = 60;
        Param.ExptStrainRate = 1;
        Param.FiberDiameter = 125;
        Param.Modulus = 72;
        Param.CoatingEA = 0;
        Param.DebugMode = false;
        Servo.Port = &port;
        Servo.View = &view;
    }

    ServoReading Now(double load) const { return {load, controllerMs}; }
    // One poll `seconds` after the last one: the program's clock and the
    // controller's run on together.
    ServoStep Poll(double seconds, double load) {
        clock.AdvanceSeconds(seconds);
        controllerMs += int32_t(std::lround(seconds * 1000));
        return svoCheck(Now(load));
    }
    // The load the stress ramp calls for `elapsed` seconds after its start.
    static double RampLoad(double elapsed) {
        return FiberLoad2Total(
            Stress2Load(Servo.StartStress + double(Param.ExptStressRate) * elapsed));
    }

    RecordingSpeedPort port;
    RecordingServoInfo view;
    int32_t controllerMs = 1000;
};

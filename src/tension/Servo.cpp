#include "tension/Servo.h"

#include <algorithm>
#include <cmath>

#include "hw/LoadCellPort.h"
#include "loadcell/LoadAdc.h"
#include "mechanics/Fiber.h"
#include "params/Parameters.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "motion/RunToBreak.h"
#include "tension/ServoGains.h"
#include "tension/ServoInfoView.h"

ServoGlobals Servo;

namespace {

constexpr int32_t kStressRate = 1;
constexpr int32_t kStrainRate = 2;
constexpr int32_t kStatic = 3;

constexpr double kSmallestFactor = 1.0 / 3;
constexpr double kLargestFactor = 3;
constexpr double kNoLargestError = -10000;
constexpr double kNoSmallestError = 10000;
// The first steps are the ramp's start-up; the error range shown leaves them out.
constexpr int32_t kTransientSteps = 10;

bool ServoMode(int32_t exptType) {
    return exptType == kStressRate || exptType == kStrainRate;
}

// Seconds from `fromMs` to `toMs` on the controller's clock, which counts
// milliseconds in 32 bits and may wrap.
double ClockSeconds(int32_t fromMs, int32_t toMs) {
    return double(int32_t(uint32_t(toMs) - uint32_t(fromMs))) / 1000;
}

LoadCellPort* SpeedPort() {
    return Servo.Port ? Servo.Port : TheLoadCellPort();
}

void ShowInfo(std::string_view text) {
    if (Servo.View)
        Servo.View->ShowServoInfo(text);
}

void WriteHeader() {
    FixedLine& h = Servo.Line;
    h.Clear();
    h.Append("Kp ").AppendFixed(Servo.Kp, 4, 2);
    h.Append("  Ki ").AppendFixed(Servo.Ki, 4, 2);
    h.Append("  Kd ").AppendFixed(Servo.Kd, 4, 2);
    h.Append("  CF ").AppendFixed(Servo.ComplianceFactor, 4, 2);
    h.Append("  SI ").AppendFixed(Servo.Interval, 4, 2);
    h.Append("  Kc ").AppendFixed(Servo.Kc, 4, 2);
    h.Append("  Pc ").AppendFixed(Servo.Pc, 4, 2);
    Servo.Info.SetHeader(h.View());
    h.Clear();
}

void WriteLogLine() {
    FixedLine& l = Servo.Line;
    l.Clear();
    l.Append("Err ").AppendFixed(-Servo.Error, 5, 2);
    l.Append(" (").AppendFixed(-Servo.LargestError, 5, 2);
    l.Append(" ").AppendFixed(-Servo.SmallestError, 5, 2);
    l.Append(") ").AppendSigned3(Servo.SpeedFactor);
    l.Append("  P").AppendFixed(Servo.PTerm, 6, 3);
    l.Append("  I").AppendFixed(Servo.ITerm, 6, 3);
    l.Append("  D").AppendFixed(Servo.DTerm, 6, 3);
    l.Append("  ").AppendInteger(Servo.StepCount);
}

// The ramp starts again from this reading: its load (and the glass stress
// and strain of it) and its time. The loop starts afresh; the base speed
// stays what the run set.
void RestartRamp(const ServoReading& now) {
    Servo.StartLoad = now.load;
    TotalLoad2Fiber(now.load, Servo.StartStress, Servo.StartStrain);
    Servo.StartClockMs = now.clockMs;
    Servo.LastStepClockMs = now.clockMs;

    Servo.Error = Servo.PreviousError = 0;
    Servo.Integral = Servo.SecondIntegral = Servo.Derivative = 0;
    Servo.PTerm = Servo.ITerm = Servo.DTerm = 0;
    Servo.Clamped = false;
    Servo.SpeedFactor = 1;
    Servo.Speed = Servo.BaseSpeed;
    Servo.StepCount = 0;
    Servo.LargestError = kNoLargestError;
    Servo.SmallestError = kNoSmallestError;
    Servo.Line.Clear();
    Servo.Info.ClearLog();
    ShowInfo({});
    ApTimer::Start(Servo.Timer, float(Servo.Interval));
}

// The load (N) the ramp calls for `elapsed` seconds after its start.
double TargetLoad(int32_t exptType, double elapsed) {
    if (exptType == kStressRate) {
        const double stress = Servo.StartStress + double(Param.ExptStressRate) * elapsed;
        return FiberLoad2Total(Stress2Load(stress));
    }
    const double strain = Servo.StartStrain + double(Param.ExptStrainRate) / 60 * elapsed;
    return FiberLoad2Total(Stress2Load(Strain2Stress(strain)));
}

double PidOutput(double integral) {
    Servo.PTerm = Servo.Kp * Servo.Error;
    Servo.ITerm = Servo.Ki * integral;
    Servo.DTerm = Servo.Kd * Servo.Derivative;
    return Servo.PTerm + Servo.ITerm + Servo.DTerm;
}

// The largest factor allowed: 3, and no faster than MaxStepRate.
double LargestFactor() {
    if (!(Servo.BaseSpeed > 0))
        return kLargestFactor;
    return std::clamp(double(Param.MaxStepRate) / Servo.BaseSpeed, 1.0, kLargestFactor);
}

// PID on the error with the measured time `dt` since the last step; the
// output u sets the speed factor 2^u within its limits. While the factor is
// held at a limit the integral does not grow towards that limit, so it has
// nothing to unwind once the load catches up.
void PidStep(double dt) {
    const double e = Servo.Error;
    Servo.Derivative = (e - Servo.PreviousError) / dt;
    const double largest = LargestFactor();
    double integral = Servo.Integral + dt * e;
    double factor = std::exp2(PidOutput(integral));
    if ((factor > largest && e > 0) || (factor < kSmallestFactor && e < 0)) {
        integral = Servo.Integral;
        factor = std::exp2(PidOutput(integral));
    }
    Servo.Integral = integral;
    Servo.SecondIntegral += dt * Servo.Integral;
    Servo.Clamped = !(factor >= kSmallestFactor && factor <= largest);
    Servo.SpeedFactor = std::clamp(std::isnan(factor) ? 1.0 : factor, kSmallestFactor, largest);
    Servo.Speed = Servo.BaseSpeed * Servo.SpeedFactor;
}

void TrackErrorRange() {
    if (Servo.Error > Servo.LargestError)
        Servo.LargestError = Servo.Error;
    if (Servo.Error < Servo.SmallestError)
        Servo.SmallestError = Servo.Error;
}

void LogStep() {
    WriteLogLine();
    if (!Param.DebugMode)
        return;
    if (Servo.StepCount > ServoInfoText::kMaxLogLines)
        Servo.Info.DropFirstLine();
    Servo.Info.AppendLine(Servo.Line.View());
    ShowInfo(Servo.Info.Text());
}

}  // namespace

ServoRefusalMessage ServoRefusalReport(ServoRefusal refusal) {
    switch (refusal) {
        case ServoRefusal::None:
            return {};
        case ServoRefusal::StaticMode:
            return {"STATIC TEST NOT AVAILABLE",
                    "Constant load (static) tests are not available in " + Prog.ProgramType +
                        ".\rChoose a constant speed, stress rate or strain rate."};
        case ServoRefusal::UnexpectedMode:
            return {"PROGRAM FAULT",
                    "Unexpected fault in TensionStuff.svoInit - unexpected value of ExptMode\r"
                    "Please report the circumstances to Korvane"};
        case ServoRefusal::NoSpeed:
            return {"BAD VALUE",
                    "The requested rate gives no motor speed.\r\r"
                    "Check the rate, the gauge length and the modulus."};
        case ServoRefusal::TooFast:
            if (Param.ExptType == kStrainRate)
                return {"STRAIN RATE TOO FAST",
                        "The requested strain rate is too fast:\r\r"
                        "Check that the gauge length is correct or\rdecrease the strain rate."};
            if (Param.ExptType == kStressRate)
                return {"STRESS RATE TOO FAST",
                        "The requested stress rate is too fast:\r\r"
                        "Check that the gauge length is correct or\rdecrease the stress rate."};
            return {"SPEED TOO FAST", "The requested speed is above the maximum step rate."};
        case ServoRefusal::Uncalibrated:
            return {"THE LOAD CELL IS NOT CALIBRATED",
                    "The load cell on channel " + QString::number(loadADC::ActiveChannel()) +
                        " has no calibration.\r\r"
                        "A calibration is read from the calibration file (.cal) that was saved "
                        "when the load cell was last calibrated, or it is measured afresh by "
                        "hanging known masses on the load cell."};
        case ServoRefusal::NoReading:
            return {"NO LOAD READING",
                    "The System Controller gave no load reading.\r\rThe motor was not moved."};
    }
    return {};
}

void TellServoRefusal(ServoRefusal refusal) {
    const ServoRefusalMessage message = ServoRefusalReport(refusal);
    MsgBox(message.text, Mb::Exclamation, message.heading);
}

ServoRefusal CheckServoRun(double nominalSpeed) {
    const int32_t type = Param.ExptType;
    if (type == kStatic)
        return ServoRefusal::StaticMode;
    if (type != kConstantSpeed && !ServoMode(type))
        return ServoRefusal::UnexpectedMode;
    if (!(std::isfinite(nominalSpeed) && nominalSpeed > 0))
        return ServoRefusal::NoSpeed;
    // The servo starts the move at nominal x compliance factor and may raise
    // it further; a test that needs more than the motor can give from the
    // start would only run slow.
    const double factor = ServoMode(type) ? double(Param.ComplianceFactor) : 1.0;
    if (nominalSpeed * factor > double(Param.MaxStepRate))
        return ServoRefusal::TooFast;
    return ServoRefusal::None;
}

ServoRefusal svoInit(double nominalSpeed, const ServoReading& now) {
    Servo.Running = false;
    const ServoRefusal refusal = CheckServoRun(nominalSpeed);
    if (refusal != ServoRefusal::None && refusal != ServoRefusal::TooFast)
        return refusal;

    const int32_t type = Param.ExptType;
    Servo.NominalSpeed = nominalSpeed;
    Servo.BaseSpeed = nominalSpeed;
    Servo.Speed = nominalSpeed;
    if (type == kConstantSpeed)
        return ServoRefusal::None;

    const double rate =
        RequestedStressRate(type, Param.ExptStressRate, Param.ExptStrainRate, Param.Modulus);
    const ServoGains gains = GainsForRate(rate, Param.FiberDiameter);
    Servo.Kp = gains.Kp;
    Servo.Ki = gains.Ki;
    Servo.Kd = gains.Kd;
    Servo.Kc = gains.Kc;
    Servo.Pc = gains.Pc;
    Servo.ComplianceFactor = gains.complianceFactor;
    Servo.Interval = gains.interval;
    // Once per run: a restart of the ramp below MinServoLoad keeps it.
    Servo.BaseSpeed = std::min(nominalSpeed * Servo.ComplianceFactor, double(Param.MaxStepRate));

    WriteHeader();
    RestartRamp(now);
    Servo.Running = true;
    return ServoRefusal::None;
}

ServoStep svoCheck(const ServoReading& now) {
    const int32_t type = Param.ExptType;
    if (type == kConstantSpeed || !Servo.Running || !ApTimer::Expired(Servo.Timer))
        return ServoStep::Idle;
    if (float(Servo.StartLoad) < Param.MinServoLoad) {
        RestartRamp(now);
        return ServoStep::Restarted;
    }

    Servo.PreviousError = Servo.Error;
    if (ServoMode(type)) {
        const double elapsed = ClockSeconds(Servo.StartClockMs, now.clockMs);
        Servo.Error = TargetLoad(type, elapsed) - now.load;
    } else if (type == kStatic) {
        MsgBox("Static not yet implemented");
    } else {
        MsgBox("Bad case in svoCheck()");
    }
    TrackErrorRange();

    // The time since the last step as the controller measured it: steps come
    // when a poll finds the interval over, not on the interval itself.
    double dt = ClockSeconds(Servo.LastStepClockMs, now.clockMs);
    if (!(dt > 0))
        dt = Servo.Interval;
    Servo.LastStepClockMs = now.clockMs;
    PidStep(dt);

    if (LoadCellPort* port = SpeedPort())
        port->SendSpeedFactor(Servo.SpeedFactor);
    ++Servo.StepCount;
    LogStep();
    if (Servo.StepCount == kTransientSteps) {
        Servo.LargestError = kNoLargestError;
        Servo.SmallestError = kNoSmallestError;
    }
    ApTimer::Restart(Servo.Timer);
    return ServoStep::Stepped;
}

void svoStop() {
    Servo.Running = false;
}

double ServoSpeed() {
    return Servo.Speed;
}

void PrepareServo() {
    ServoInfoView* view = Servo.View;
    LoadCellPort* port = Servo.Port;
    Servo = ServoGlobals{};
    Servo.View = view;
    Servo.Port = port;
    if (LoadCellPort* target = SpeedPort())
        target->SendSpeedFactor(1);
    ShowInfo({});
}

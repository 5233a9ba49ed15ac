#include "tension/TensionPoll.h"

#include "motion/Motion.h"
#include "tension/CaptureRing.h"
#include "tension/Servo.h"

double TensionPollHook::PollSeconds() const {
    return Servo.Running ? Servo.Interval : 0;
}

void TensionPollHook::OnLoadPoll(const LoadReading& reading) {
    TensionLoad.CurrentLoad = reading.load;
    TensionLoad.ControllerClockMs = reading.clockMs;
    // The sample records the speed the motor ran at up to this reading,
    // before the servo changes it.
    CaptureSample();
    svoCheck(ServoReading{reading.load, reading.clockMs});
}

TensionPollScope::TensionPollScope() : previous_(Motion.PollHook) {
    Motion.PollHook = &hook_;
}

TensionPollScope::~TensionPollScope() {
    Motion.PollHook = previous_;
}

#include "tension/ServoPull.h"

#include <QString>
#include <algorithm>
#include <optional>

#include "hw/Drive.h"
#include "hw/LoadCellPort.h"
#include "hw/Motor.h"
#include "loadcell/LoadAdc.h"
#include "motion/Motion.h"
#include "params/Parameters.h"
#include "seams/Services.h"
#include "tension/TensionPoll.h"

namespace {

// The break move's settings for the life of the move, put back however it
// ends: the load-drop break, the one fiber expected and the tensile hook;
// the servo stops with the move.
class BreakMoveScope {
public:
    BreakMoveScope() : breakMove_(Motion.BreakMove), expected_(Motion.BreaksExpected) {
        Motion.BreakMove = true;
        Motion.BreaksExpected = 1;
    }
    ~BreakMoveScope() {
        svoStop();
        Motion.BreakMove = breakMove_;
        Motion.BreaksExpected = expected_;
    }
    BreakMoveScope(const BreakMoveScope&) = delete;
    BreakMoveScope& operator=(const BreakMoveScope&) = delete;

private:
    bool breakMove_;
    int16_t expected_;
    TensionPollScope hook_;
};

ServoPullResult Refuse(ServoRefusal refusal) {
    TellServoRefusal(refusal);
    ServoPullResult result;
    result.refusal = refusal;
    return result;
}

// The ramp's start: one load status, in newtons by the active channel.
std::optional<ServoReading> StartReading() {
    LoadCellPort* port = TheLoadCellPort();
    const std::optional<ControllerCodec::LoadStatus> status =
        port ? port->ReadLoadStatus() : std::nullopt;
    if (!status)
        return std::nullopt;
    const double signal = double(status->loadSum) / std::max<int>(1, LoadCell.SamplesPerReading);
    return ServoReading{loadADC::Signal2Load(float(signal), loadADC::ActiveChannel()),
                        status->clockMs};
}

}  // namespace

double NominalServoSpeed() {
    const double step = Param.MicronsPerStep;
    switch (Param.ExptType) {
        case 0:
            return Param.ExptSpeed / step;
        case 1:
            return double(Param.ExptStressRate) / Param.Modulus * double(Param.GaugeLength) / step;
        case 2:
            return double(Param.ExptStrainRate) / 6 * double(Param.GaugeLength) / step;
        default:
            return 0;
    }
}

ServoPullResult ServoPullToBreak() {
    const double nominal = NominalServoSpeed();
    if (const ServoRefusal refusal = CheckServoRun(nominal); refusal != ServoRefusal::None)
        return Refuse(refusal);
    // An uncalibrated channel reads 0 N: the servo would never start its
    // ramp and no load drop would ever be seen.
    if (!loadADC::IsCalibrated(loadADC::ActiveRecord()))
        return Refuse(ServoRefusal::Uncalibrated);
    const std::optional<ServoReading> start = StartReading();
    if (!start)
        return Refuse(ServoRefusal::NoReading);
    if (const ServoRefusal refusal = svoInit(nominal, *start); refusal != ServoRefusal::None)
        return Refuse(refusal);

    ServoPullResult result;
    result.startLoad = start->load;
    result.startClockMs = start->clockMs;
    BreakMoveScope scope;
    result.move = Move(Motor.TravelLimit, ServoSpeed(), kStopOnBreak, 0, "BREAKING FIBER");
    return result;
}

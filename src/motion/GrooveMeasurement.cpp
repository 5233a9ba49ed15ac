/*
 * Checks the groove window's inputs, sweeps the faceplate sideways over the grooves and lands,
 * taking a good zero at each position, and puts the results on the clipboard as tab-separated
 * text. State shared between calls lives in Groove. OpenGrooveDepthWindow makes the current
 * sideways position zero. MeasureGrooveDepths records the serial and the start position before
 * SweepGrooves runs. MoveSideways keeps Lateral up to date so that MoveSidewaysTo can jog by the
 * difference. A Stop press only sets StopRequested, and the sweep asks about it between positions.
 */
#include "motion/GrooveMeasurement.h"

#include <algorithm>

#include "seams/Dialogs.h"
#include "seams/Services.h"
#include "hw/LoaderPort.h"
#include "hw/Motor.h"
#include "motion/Motion.h"
#include "motion/ZeroPosition.h"
#include "params/Parameters.h"

GrooveDepthGlobals Groove;

namespace {

// The text is trimmed before parsing, and anything that is not a whole number fails: "12" is
// accepted, while "12.5" and an empty box are refused.
bool IsWholeNumber(const QString& text, int32_t& value) {
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

bool AllowedCount(int count) {
    return count == 1 || count == 2 || count == 10 || count == 12 || count == 30 || count == 40;
}

// Before each new position: a pressed Stop asks whether to end.
bool UserEndsSweep() {
    if (!Groove.StopRequested)
        return false;
    // The flag is cleared before asking, so answering No carries on with the sweep and a later
    // Stop press asks again.
    Groove.StopRequested = false;
    return MsgBox("Interrupt measurement?", Mb::YesNo | Mb::Question, QString()) == Mb::Yes;
}

}  // namespace

std::optional<GrooveSweep> CheckGrooveInputs(const QString& serial, const QString& spacing,
                                             const QString& count) {
    GrooveSweep sweep;
    sweep.serial = serial.trimmed();
    if (sweep.serial.isEmpty()) {
        MsgBox("Need a serial number");
        return std::nullopt;
    }
    // The serial is compared with the one stored by the previous measurement, and the sweep goes
    // ahead on a repeat only when the person answers Yes.
    if (sweep.serial == Groove.LastSerial &&
        MsgBox("Same serial number as last time. OK?", Mb::YesNo | Mb::Question) != Mb::Yes)
        return std::nullopt;
    if (!IsWholeNumber(spacing, sweep.spacing)) {
        MsgBox("None numeric groove spacing");
        return std::nullopt;
    }
    int32_t grooves = 0;
    if (!IsWholeNumber(count, grooves)) {
        MsgBox("None numeric # grooves");
        return std::nullopt;
    }
    // The checks run in order and the first failure ends the check with its message. A count of 1
    // passes this list but is refused on the next line.
    if (!AllowedCount(grooves)) {
        MsgBox("Bad number of grooves");
        return std::nullopt;
    }
    if (grooves == 1) {
        MsgBox("Single groove faceplates not yet implemented");
        return std::nullopt;
    }
    sweep.count = grooves;
    return sweep;
}

void MoveSideways(int32_t steps) {
    int16_t period = LoaderPort.LoaderStepPeriod;
    int32_t jog = steps;
    LoaderJog(jog, period, kLateralMotor);
    // Lateral grows by the requested steps, not by a position read back from the loader.
    Groove.Lateral += steps;
}

void MoveSidewaysTo(int32_t lateral) {
    // Converts an absolute position into a relative jog: with Lateral at 50 and a target of 100,
    // the jog is 50 steps.
    MoveSideways(lateral - Groove.Lateral);
}

int32_t LastGrooveLateral(const GrooveSweep& sweep) {
    return sweep.spacing * (sweep.count - 1);
}

void GrooveContact() {
    const int32_t away = Motor.MotorPosition;
    RunToFaceplateContact(-10000);
    if (MsgBox("Move away?", Mb::YesNo | Mb::Question) == Mb::Yes)
        Move(away, Param.MaxStepRate / 2.0, kMoveAwayMask, kMoveAwayMask, "Moving away");
}

std::vector<GroovePoint> SweepGrooves(const GrooveSweep& sweep, ContactReadout* readout) {
    std::vector<GroovePoint> points;
    const int positions = 2 * sweep.count + 1;
    for (int k = 0; k < positions; ++k) {
        if (UserEndsSweep())
            break;
        // Odd k are grooves and even k are lands. With spacing 100 and 10 grooves there are 21
        // positions: -50, 0, 50, up to 950. The grooves sit at 0, 100, up to 900.
        const int32_t lateral = (k - 1) * sweep.spacing / 2;
        MoveSidewaysTo(lateral);
        const std::optional<int32_t> zero = GetGoodZero(Groove.StartPosition, readout);
        if (!zero)
            break;
        points.push_back({lateral, *zero});
    }
    return points;
}

QString GrooveResultsText(const GrooveSweep& sweep, const std::vector<GroovePoint>& points) {
    QString text = "Serial number\t" + sweep.serial + "\r\n";
    text += "Groove spacing\t" + QString::number(sweep.spacing) + "\r\n";
    text += "Grooves\t" + QString::number(sweep.count) + "\r\n";
    text += "Position\tSideways (steps)\tRelative zero (steps)\r\n";
    if (points.empty())
        return text;
    // The smallest zero becomes 100 in the output: zeros of 5230, 5210 and 5250 are written as
    // 120, 100 and 140.
    const int32_t smallest =
        std::min_element(points.begin(), points.end(), [](const auto& a, const auto& b) {
            return a.zero < b.zero;
        })->zero;
    for (size_t i = 0; i < points.size(); ++i)
        text += QString::number(i + 1) + "\t" + QString::number(points[i].lateral) + "\t" +
                QString::number(points[i].zero - smallest + 100) + "\r\n";
    return text;
}

void MeasureGrooveDepths(const QString& serial, const QString& spacing, const QString& count,
                         ContactReadout* readout) {
    const std::optional<GrooveSweep> sweep = CheckGrooveInputs(serial, spacing, count);
    if (!sweep)
        return;
    // The serial is stored before the sweep, so a measurement that stops early still counts as the
    // last one.
    Groove.LastSerial = sweep->serial;
    Groove.StartPosition = Motor.MotorPosition;
    Groove.StopRequested = false;
    const std::vector<GroovePoint> points = SweepGrooves(*sweep, readout);
    // The results go to the clipboard even when no position was measured; in that case only the
    // header lines are copied.
    Svc().dialogs->SetClipboardText(GrooveResultsText(*sweep, points));
    MsgBox("Results are in the clipboard");
}

void OpenGrooveDepthWindow() {
    LoaderInit(true);
    // The position at opening becomes the sideways origin that every lateral value of the sweep is
    // measured from.
    Groove.Lateral = 0;
    Groove.StopRequested = false;
}

void CloseGrooveDepthWindow() {
    LoaderInit(false);
    LoaderReleaseBoth();
}

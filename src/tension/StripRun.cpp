#include "tension/StripRun.h"

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <cmath>
#include <optional>

#include "data/DataFile.h"
#include "data/DataFileWindows.h"
#include "data/DataGlobals.h"
#include "data/DatasheetView.h"
#include "hw/LoadCellPort.h"
#include "hw/Motor.h"
#include "loadcell/ForcePositionUpload.h"
#include "loadcell/LoadAdc.h"
#include "motion/Motion.h"
#include "motion/MoveCommands.h"
#include "params/NumberText.h"
#include "params/Parameters.h"
#include "params/Utilities.h"
#include "seams/Services.h"
#include "tension/ForcePlotView.h"
#include "tension/OneRowReport.h"
#include "tension/Servo.h"
#include "tension/StripAnalysis.h"

ForcePlotView* StripPlotView = nullptr;

namespace {

constexpr int kStripSamples = 32;
// Every way the pull can end short of its length is told, except the
// person's own stop.
constexpr uint8_t kStripReports =
    kReportContact | kReportHardLimit | kReportNotSafe | kReportLoadTooHigh;

// The nearest whole number, a half to the even neighbour.
int64_t RoundHalfEven(double value) {
    return int64_t(std::nearbyint(value));
}

int64_t PullSteps() {
    return RoundHalfEven(double(Param.PullLength) * 1000 / Param.MicronsPerStep);
}

double FullSpeed() {
    return Param.MaxStepRate * Param.MicronsPerStep;
}

// The stored range lets the speed go to twice what the motor can step.
// An uncalibrated channel reads every force as 0 N: the pull would make a
// row of nothing.
bool LoadCellCalibrated() {
    if (loadADC::IsCalibrated(loadADC::ActiveRecord()))
        return true;
    TellServoRefusal(ServoRefusal::Uncalibrated);
    return false;
}

bool SpeedWithinMotor() {
    if (StripSpeedWithinMotor())
        return true;
    const double fullSpeed = FullSpeed();
    // The panel sets the speed in mm/min, so the limit is told in both units.
    MsgBox("The pull speed of " + FormatFixed(Param.ExptSpeed * 0.06, -2, 2) + " mm/min (" +
               FormatFixed(Param.ExptSpeed, -1, 1) +
               QString::fromUtf8(" µm/s) is faster than the motor can step: at most ") +
               FormatFixed(fullSpeed * 0.06, -2, 2) + " mm/min (" +
               FormatFixed(fullSpeed, -1, 1) + QString::fromUtf8(" µm/s).\rDecrease the pull speed."),
           Mb::Exclamation, QStringLiteral("PULL SPEED TOO HIGH"));
    return false;
}

// How many records to keep, asked of the controller before anything moves;
// empty when it cannot be worked out (the person has been told).
std::optional<int> RecordCapacity(LoadCellPort& port) {
    const std::optional<ControllerCodec::RecordCount> count = port.ReadRecordCount();
    if (!count || count->spacing <= 0) {
        MsgBox(QString(count ? "The System Controller reports a record spacing of " +
                                   QString::number(count->spacing) + " steps"
                             : QStringLiteral("The System Controller did not report its record "
                                              "spacing")) +
                   ", so the force record of the pull cannot be sized.\r"
                   "The fiber has not been pulled.",
               Mb::Exclamation, QStringLiteral("RECORD SPACING UNKNOWN"));
        return std::nullopt;
    }
    const StripCapacity capacity = StripCapacityFor(PullSteps(), count->spacing);
    if (capacity.overflow)
        MsgBox("The speed is too low and the pull length too long -\r\n"
               "early load/time data will be lost (" +
                   QString::number(capacity.needed) + ")",
               Mb::Critical, QStringLiteral("LOAD/TIME BUFFER OVERFLOW"));
    return capacity.records;
}

// Uploads the pull's record; false when the controller's record could not
// be read (the person has been told).
bool Upload(LoadCellPort& port, UploadedForcePosition& record) {
    const loadADC::ForcePositionUploadCounts counts = loadADC::UploadForcePositionCounts();
    record = port.LastForcePosition();
    if (counts.counted && (counts.recorded <= 0 || counts.taken > 0))
        return true;
    const QString what = counts.counted ? "The System Controller kept " +
                                               QString::number(counts.recorded) +
                                               " force readings, but they"
                                         : QStringLiteral("The System Controller's force readings");
    MsgBox(what + " could not be read from it.\rThis result will not be reported.",
           Mb::Exclamation, QStringLiteral("UPLOAD FAILED"));
    return false;
}

}  // namespace

bool StripSpeedWithinMotor() {
    return Param.ExptSpeed <= FullSpeed();
}

StripCapacity StripCapacityFor(int64_t pullSteps, int spacing) {
    StripCapacity c;
    // One record every `spacing` steps and the one where the pull ends.
    c.needed = std::max<int64_t>(0, pullSteps) / spacing + 1;
    c.overflow = c.needed > kStripBufferRecords;
    c.records = int(std::min<int64_t>(c.needed * 2, kStripBufferRecords));
    return c;
}

BreakReport StripRun() {
    BreakReport report;
    report.expected = 1;
    LoadCellPort* port = TheLoadCellPort();
    if (!port || !SpeedWithinMotor() || !LoadCellCalibrated())
        return report;
    const std::optional<int> capacity = RecordCapacity(*port);
    if (!capacity)
        return report;
    port->SetupAcquisition(loadADC::ActiveChannel(), kStripSamples, *capacity,
                           kNormalLoadThreshold);
    LoadCell.SamplesPerReading = kStripSamples;

    const int32_t target = int32_t(Motor.MotorPosition + PullSteps());
    const MoveResult result = Move(target, Param.ExptSpeed / Param.MicronsPerStep, 0,
                                   kStripReports, QStringLiteral("STRIPPING FIBER"));
    const QDateTime endTime = ClockDateTime();
    if (result != MoveResult::TargetReached)
        return report;
    report.broken = 1;

    UploadedForcePosition record;
    const bool uploaded = Upload(*port, record);
    if (!uploaded || !AnalyseStripRecord(record, endTime))
        return report;
    ReportOneRow(StripResultRow(), report);
    if (StripPlotView)
        StripPlotView->ShowForcePlot();
    DoEvents();
    if (Param.AutoGotoLoadPos) {
        PrepareServo();
        LoadFiberCapstans();
    }
    return report;
}

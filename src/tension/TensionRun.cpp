#include "tension/TensionRun.h"

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <optional>

#include "data/DataFile.h"
#include "data/DataFileWindows.h"
#include "data/DataGlobals.h"
#include "data/DatasheetView.h"
#include "hw/LoadCellPort.h"
#include "hw/Motor.h"
#include "loadcell/LoadAdc.h"
#include "motion/Motion.h"
#include "motion/MoveCommands.h"
#include "motion/RunContext.h"
#include "params/Parameters.h"
#include "params/Utilities.h"
#include "seams/Services.h"
#include "tension/CaptureRing.h"
#include "tension/OneRowReport.h"
#include "tension/LoadTimePlotsView.h"
#include "tension/ServoPull.h"
#include "tension/TensionAnalysis.h"
#include "tension/TensionPoll.h"
#include "tension/TensionRunPlan.h"

namespace {

constexpr int kRunSamples = 64;
// A slow test reads the converter over more samples: quieter, and the
// record is sampled at most every 5 % time / 500 anyway.
constexpr int kSlowRunSamples = 256;
constexpr double kSlowRunFivePercentSeconds = 500;
// The least largest load of a preload move that counts as a fiber that
// gave way, rather than the converter's noise on a slack fiber.
constexpr double kGaveWayNewtons = 0.5;

// The capture stops however the run ends; the record stays for the plots.
class CaptureScope {
public:
    explicit CaptureScope(float sampleInterval) { CaptureStart(sampleInterval); }
    ~CaptureScope() { CaptureStop(); }
    CaptureScope(const CaptureScope&) = delete;
    CaptureScope& operator=(const CaptureScope&) = delete;
};

// Whatever would stop the run once the fiber is pulled is refused before
// anything moves.
bool CheckBeforeMoving(const TensionRunPlan& plan) {
    if (const ServoRefusal refusal = CheckServoRun(plan.nominalSpeed);
        refusal != ServoRefusal::None) {
        TellServoRefusal(refusal);
        return false;
    }
    if (!loadADC::IsCalibrated(loadADC::ActiveRecord())) {
        TellServoRefusal(ServoRefusal::Uncalibrated);
        return false;
    }
    if (plan.preloadLoad <= 0)
        return true;
    const PreloadThreshold threshold = PreloadThresholdFor(plan.preloadLoad);
    if (threshold.reachable)
        return true;
    MsgBox("The preload of " + FormatFixed(plan.preloadLoad, 2, 2) + " N (" +
               FormatFixed(threshold.totalLoad, 2, 2) +
               " N on the load cell) is above what the load cell's converter can "
               "measure.\r\rDecrease the preload.",
           Mb::Exclamation, QStringLiteral("PRELOAD TOO HIGH"));
    return false;
}

// A fiber weaker than its preload breaks (or slips) in the preload move,
// which knows nothing of breaks and pulls on: the load at the end is then
// that of a broken fiber, so when the load fell as a break's does (to
// BreakFactor of its maximum; the break move's MinBreakLoad would hide a
// fiber that broke below a small preload), the largest load is told too.
void TellPreloadNotReached(double preloadLoad) {
    QString text = "The preload of " + FormatFixed(preloadLoad, 2, 2) +
                   " N was not reached.\r\nThe load was " + FormatFixed(Motion.Load, 2, 2) +
                   " N when the move ended.";
    if (Motion.MaxLoad >= kGaveWayNewtons &&
        Motion.Load <= double(Param.BreakFactor) * Motion.MaxLoad)
        text += "\r\nThe largest load of the move was " + FormatFixed(Motion.MaxLoad, 2, 2) +
                " N: the fiber may have broken or slipped.";
    MsgBox(text, Mb::Exclamation, QStringLiteral("PRELOAD NOT REACHED"));
}

// Pulls the fiber until the load cell reads the preload; false when the run
// ends there (the person has been told, unless they stopped it).
bool Preload(const TensionRunPlan& plan) {
    const PreloadThreshold threshold = PreloadThresholdFor(plan.preloadLoad);
    loadADC::ConfigureLoadSampling(-1, kRunSamples, threshold.signal);
    MoveResult result;
    {
        TensionPollScope hook;
        result = Move(Motor.TravelLimit, plan.preloadSpeed / Param.MicronsPerStep, 0, 0,
                      "MOVE TO PRELOAD POSITION");
    }
    // The threshold of the preload must not stop the break move.
    loadADC::ConfigureLoadSampling(-1, kRunSamples);
    if (result == MoveResult::LoadTooHigh)
        return true;
    // A stop is the person's own; a silent controller was told by the link.
    if (result != MoveResult::StoppedByUser && result != MoveResult::NoReply)
        TellPreloadNotReached(plan.preloadLoad);
    return false;
}

// Tells the person how a break move that saw no break ended; a stop is
// their own and needs no word.
void TellNoBreak(MoveResult result) {
    // A silent controller was told by the link when it gave up the exchange.
    if (result == MoveResult::StoppedByUser || result == MoveResult::NoReply)
        return;
    if (result == MoveResult::TargetReached) {
        MsgBox(QStringLiteral("No break detected before end of travel.\r\n"
                              "The fiber probably slipped."),
               Mb::Exclamation, QStringLiteral("NO BREAK DETECTED"));
        return;
    }
    MsgBox("Got RC " + QString::number(int(result)) +
               " when expecting rcBrk - exiting tensionRunToBreak.\r\r"
               "Please report the circumstances of this error to Korvane.",
           Mb::Exclamation, QStringLiteral("NO BREAK DETECTED"));
}

bool AskToReport() {
    if (CurrentRunContext().AutomaticRun())
        return true;
    AlertSound();
    const QString text =
        "Fiber break detected (" + FormatFixed(Motion.MaxLoad, 2, 2) + " N)\r\nReport results?";
    const int answer = MsgBox(text, Mb::YesNo | Mb::Question, QStringLiteral("REPORT RESULTS"));
    StopAlertSound();
    return answer == Mb::Yes;
}

// The record's last sample is the break itself: the highest load of the
// move, at the clock and position the controller kept for it. The load
// read after the break is that of the broken fiber. Returns the position
// of the break: where the controller kept the peak, or where the carriage
// stopped when it gave no answer (the polled samples still hold the run).
int32_t SampleTheBreak() {
    LoadCellPort* port = TheLoadCellPort();
    if (!port)
        return Motor.MotorPosition;
    const std::optional<ControllerCodec::LoadStatus> load = port->ReadLoadStatus();
    const std::optional<ControllerCodec::FullStatus> full = port->ReadFullStatus();
    if (!load || !full)
        return Motor.MotorPosition;
    const double signal = double(load->maxLoadSum) / std::max<int>(1, LoadCell.SamplesPerReading);
    TensionLoad.CurrentLoad = loadADC::Signal2Load(float(signal), loadADC::ActiveChannel());
    TensionLoad.ControllerClockMs = full->peakClockMs;
    Capture.nextThreshold = float(TensionLoad.CurrentLoad - 1);
    if (CaptureSample()) {
        const int last = (Capture.next + kCaptureSamples - 1) % kCaptureSamples;
        Capture.position[size_t(last)] = full->peakPosition;
    }
    return full->peakPosition;
}

// What the run hands the analysis for the row besides the record.
struct RunFacts {
    QDateTime startTime;
    double preloadLoad = 0;
    double preloadSpeed = 0;
    double extensionAtBreakMm = 0;
};

RunFacts FactsOf(const TensionResultGlobals& result) {
    return {result.startTime, result.preloadLoad, result.preloadSpeed, result.extensionAtBreakMm};
}

void SetFacts(TensionResultGlobals& result, const RunFacts& facts) {
    result.startTime = facts.startTime;
    result.preloadLoad = facts.preloadLoad;
    result.preloadSpeed = facts.preloadSpeed;
    result.extensionAtBreakMm = facts.extensionAtBreakMm;
}

}  // namespace

BreakReport tensionRunToBreak() {
    BreakReport report;
    report.expected = 1;
    const int32_t startPosition = Motor.MotorPosition;
    loadADC::ConfigureLoadSampling(-1, kRunSamples);
    const TensionRunPlan plan = PlanTensionRun();
    if (!CheckBeforeMoving(plan))
        return report;

    CaptureScope capture(plan.sampleInterval);
    loadADC::ConfigureLoadSampling(-1, kRunSamples);
    if (plan.preloadLoad > 0 && !Preload(plan))
        return report;
    if (plan.fivePercentSeconds > kSlowRunFivePercentSeconds)
        loadADC::ConfigureLoadSampling(-1, kSlowRunSamples);

    // Kept apart until the analysis: the last result stays whole for
    // Review unless this run has one.
    const QDateTime startTime = ClockDateTime();
    const ServoPullResult pull = ServoPullToBreak();
    if (pull.Refused())
        return report;
    if (pull.move != MoveResult::Break) {
        TellNoBreak(pull.move);
        return report;
    }
    report.broken = 1;
    if (!AskToReport())
        return report;

    const int32_t breakPosition = SampleTheBreak();
    CaptureStop();
    const RunFacts facts{startTime, plan.preloadLoad, plan.preloadSpeed,
                         double(breakPosition - startPosition) * Param.MicronsPerStep / 1000};
    const RunFacts previous = FactsOf(TensionResult);
    SetFacts(TensionResult, facts);
    if (!AnalyseTensionRecord(pull.startClockMs)) {
        SetFacts(TensionResult, previous);
        return report;
    }
    ReportOneRow(TensionResultRow(), report);
    if (TensionPlotsView)
        TensionPlotsView->ShowLoadTimePlots();
    DoEvents();
    if (Param.AutoGotoLoadPos) {
        PrepareServo();
        LoadFiberCapstans();
    }
    return report;
}

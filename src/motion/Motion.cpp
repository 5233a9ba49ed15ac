/*
 * Runs every motor move through the drive and keeps its state in the Motion global. Move refuses
 * targets beyond travel, then stores the request. RunMove prepares an optional rate profile,
 * starts the drive and loops on Advance: it passes load readings to the break check and to
 * PollHook, refreshes the view, and turns stop requests into drive calls. When the drive reports a
 * final result, the loop ends and Report tells the person about unexpected endings. StopRequest
 * and MovingWindowKey only set KeepMoving and StopAs; the loop acts on them after DoEvents. The
 * file also holds the rate-profile arithmetic, the load and break text, and the break sound.
 */
#include "motion/Motion.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/Motor.h"
#include "loadcell/LoadAdc.h"
#include "mechanics/Fiber.h"
#include "motion/AlertRepeat.h"
#include "motion/LoadPollHook.h"
#include "motion/MovingView.h"
#include "motion/RunContext.h"
#include "params/NumberFormat.h"
#include "params/Parameters.h"

// Read and written by Move, by the loop in RunMove and by the key handlers that DoEvents calls in
// the middle of a move.
MotionGlobals Motion;

namespace {

constexpr int32_t kStaticFatigue = 3;

// Position grows with faceplate separation, so a target below the start position means the
// faceplates are closing. Only then does the C key count as a contact.
bool Closing() {
    return Motion.Request.target < Motion.StartPosition;
}

// A finite value, or 0 where the arithmetic failed.
double Finite(double value) {
    return std::isfinite(value) ? value : 0;
}

// A rate-controlled move: the controller's profile values, or the rate of
// every step for a drive that times its steps itself. Worked out here, before
// the move, so that the step loop reads no parameters and allocates nothing.
const RateProfile* PrepareProfile(Drive& drive, RateProfile& profile) {
    // In mode 0 no profile is made and the drive moves at Request.rate.
    if (Motion.RateMode == 0)
        return nullptr;
    // Such a drive gets one rate per step, from the current position to the target.
    if (!drive.SupportsRateProfile()) {
        profile.initialRate = Motion.Request.rate;
        profile.stepRates =
            ComputeStepRates(Motion.RateMode, Motor.MotorPosition, Motion.Request.target);
        return &profile;
    }
    const std::optional<float> probe = drive.RateProbe(Motion.Request.rate);
    // When the probe gets no answer, the move starts without a profile.
    if (!probe)
        return nullptr;
    profile = ComputeRateProfile(Motion.RateMode, Motor.MotorPosition, *probe);
    return &profile;
}

// Load sums to newtons on the active channel, worked out once before the
// move: the calibration is text, and the poll parses nothing.
struct LoadScale {
    double offset = 0;  // N at signal 0
    double slope = 0;   // N per unit of signal
    double samples = 1;
    // Signal2Load is read at signals 0 and 1 and treated as a straight line. The sum is divided by
    // the sample count to give the mean signal. For example, offset -0.5, slope 0.01, 4 samples
    // and a sum of 400 give -0.5 + 0.01 × 100 = 0.5 N.
    double Newtons(int32_t loadSum) const { return offset + slope * (double(loadSum) / samples); }
};

LoadScale ActiveLoadScale() {
    const int channel = loadADC::ActiveChannel();
    LoadScale scale;
    scale.offset = loadADC::Signal2Load(0, channel);
    scale.slope = loadADC::Signal2Load(1, channel) - scale.offset;
    // At least 1, so a sample count of 0 or below never divides by zero.
    scale.samples = std::max<int>(1, LoadCell.SamplesPerReading);
    return scale;
}

// One load reading: the load-drop break of the break move, then the hook.
void TakeLoadReading(Drive& drive, const ControllerCodec::LoadStatus& status,
                     const LoadScale& scale) {
    LoadReading reading;
    reading.load = scale.Newtons(status.loadSum);
    reading.maxLoad = scale.Newtons(status.maxLoadSum);
    reading.position = status.position;
    reading.clockMs = status.clockMs;
    // Kept in the globals so that ShowProgress and the caller can read the latest load after the
    // poll.
    Motion.Load = reading.load;
    Motion.MaxLoad = reading.maxLoad;
    // Only the tensile break move stops on a load drop; other load-cell moves pass through
    // unaffected.
    if (Motion.BreakMove && LoadDropped(reading.load, reading.maxLoad))
        drive.BreakStop();
    if (Motion.PollHook)
        Motion.PollHook->OnLoadPoll(reading);
}

void ShowProgress(const MoveProgress& progress, QString& label) {
    if (!Motion.View)
        return;
    Motion.View->ShowPosition(progress.position);
    const QString now = BreakLabelText();
    // The label is sent to the view only when its text changes. RunMove keeps the last text in
    // `label` between passes.
    if (now != label) {
        label = now;
        Motion.View->ShowBreakLabel(label);
    }
    if (progress.loadRead)
        Motion.View->ShowLoad(LoadLineText(Motion.Load, Motion.MaxLoad, Motion.BreaksExpected > 0));
}

// The operator paused the move at the apparatus: end it, or go on.
void AnswerPause(Drive& drive) {
    const int answer = MsgBox("Motion interrupted by user\r\nDo you want to end the move?",
                              Mb::YesNo | Mb::Question, QString());
    if (answer == Mb::Yes)
        drive.RequestStop();
    else
        drive.Resume();
}

void RunMove(Drive& drive) {
    RateProfile profile;
    const RateProfile* useProfile = PrepareProfile(drive, profile);
    // A settings fault is shown whether or not the move started. A move that did not start ends as
    // StoppedByUser.
    const bool started = drive.StartMove(Motion.Request, useProfile);
    if (const QString fault = drive.SettingsFault(); !fault.isEmpty())
        MsgBox(fault);
    if (!started) {
        Motion.Result = MoveResult::StoppedByUser;
        return;
    }
    // Worked out once, so the loop reads no calibration text.
    const LoadScale scale = ActiveLoadScale();
    QString label;
    for (;;) {
        const MoveProgress progress = drive.Advance();
        if (progress.loadRead)
            TakeLoadReading(drive, progress.load, scale);
        ShowProgress(progress, label);
        // The loop ends only on a final result from the drive, and FinishMove runs after that.
        if (IsFinal(progress.result)) {
            Motion.Result = progress.result;
            break;
        }
        DoEvents();  // stop requests arrive here
        // StopRequest cleared KeepMoving during DoEvents. The stop is requested with the result a
        // key chose. Both globals are then reset, so the stop is requested only once while the
        // drive winds down.
        if (!Motion.KeepMoving) {
            drive.RequestStop(Motion.StopAs);
            Motion.KeepMoving = true;
            Motion.StopAs = MoveResult::StoppedByUser;
        } else if (progress.result == MoveResult::Paused) {
            AnswerPause(drive);
        }
    }
    drive.FinishMove();
}

// Nothing but the rig's hard limit would stop a move past the travel limit,
// so such a move is refused before the motor turns.
bool BeyondTravel(int32_t target) {
    // Widened to 64 bits so that the absolute value of the most negative int32 target cannot
    // overflow.
    return std::abs(int64_t(target)) > int64_t(Motor.TravelLimit);
}

void RefuseBeyondTravel(int32_t target) {
    const QString heading = QStringLiteral("BEYOND TRAVEL LIMIT");
    TellMoveProblem(heading,
                    "The target of " + QString::number(target) +
                        " steps lies beyond the travel limit of " +
                        QString::number(Motor.TravelLimit) +
                        " steps either side of zero.\rThe motor was not moved.",
                    heading);
}

void Report(MoveResult result, uint8_t reportMask) {
    const MoveReport report = ReportFor(result, reportMask);
    if (!report.heading.isEmpty())
        TellMoveProblem(report.heading, report.text, report.heading);
}

}  // namespace

// A target beyond travel returns NotSafe before Request, the view or the drive is touched.
MoveResult Move(int32_t target, double rate, uint8_t stopMask, uint8_t reportMask,
                const QString& title, int32_t rateMode) {
    if (BeyondTravel(target)) {
        RefuseBeyondTravel(target);
        // Not safe to move: the callers end their run as for any move that
        // could not be made.
        return Motion.Result = MoveResult::NotSafe;
    }
    // A fresh request each time, so pollSeconds and readLoad from the last move do not carry over.
    Motion.Request = MoveRequest{target, rate, stopMask, Motion.BreaksExpected};
    Motion.ReportMask = reportMask;
    Motion.Title = title;
    Motion.RateMode = rateMode;
    Motion.Result = MoveResult::Moving;
    Motion.KeepMoving = true;
    Motion.StopAs = MoveResult::StoppedByUser;
    // Recorded for Closing, which decides whether the C key may stand in for a contact.
    Motion.StartPosition = Motor.MotorPosition;
    Motion.KeyboardLock = Param.LockKeyboardWhenMoving;

    Drive& drive = TheDrive();
    // Load is read only when the program is set for a load cell and the drive has one. Only then
    // is the hook asked how often to poll.
    const bool loadCell = Prog.LoadCellType && drive.LoadCell();
    Motion.Request.readLoad = loadCell;
    if (loadCell && Motion.PollHook)
        Motion.Request.pollSeconds = float(Motion.PollHook->PollSeconds());
    // Cleared so the view and callers never see the previous move's load.
    Motion.Load = 0;
    Motion.MaxLoad = 0;
    if (Motion.View) {
        Motion.View->Open(title, Motion.KeyboardLock);
        Motion.View->ShowLoad(QString());
    }
    RunMove(drive);
    Report(Motion.Result,
           drive.ReportsUserStops() ? uint8_t(reportMask & ~kReportStopped) : reportMask);
    if (Motion.View)
        Motion.View->Close();
    return Motion.Result;
}

void TellMoveProblem(const QString& heading, const QString& text, const QString& mailSubject) {
    RunContext& run = CurrentRunContext();
    // Sent first: during an unattended run the box may wait for hours.
    run.MailProblem(mailSubject, text);
    // With a retry pending, the mail is the only report and no box is shown.
    if (run.RetryPending())
        return;  // the sequence counts it and tries the break again
    MsgBox(text, Mb::Exclamation, heading);
}

void StopRequest() {
    Motion.KeepMoving = false;
}

void MovingWindowKey(QChar key) {
    // While locked, a key does not even stop the move.
    if (Motion.KeyboardLock)
        return;  // only Enter (the stop button) or a click stops
    if (!Prog.Connected) {
        const QChar k = key.toUpper();
        const bool bend = Prog.IsBendTest;
        // Keys pick the result only without the apparatus. For example, "b" on a bend move that
        // stops on breaks ends it as Break, while "c" on an opening move ends it as StoppedByUser.
        if (k == 'C' && bend && Closing())
            Motion.StopAs = MoveResult::Contact;
        else if (k == 'B' && bend && (Motion.Request.stopMask & kStopOnBreak))
            Motion.StopAs = MoveResult::Break;
        else if (k == 'L')
            Motion.StopAs = MoveResult::HardLimit;
    }
    StopRequest();
}

QString BreakLabelText() {
    if (Motion.BreaksExpected <= 0)
        return QString();
    QString text = "Broken " + QString::number(Motor.BreaksCounted) + " of " +
                   QString::number(Motion.BreaksExpected);
    // Whole seconds since StaticStartTicks. The frequency check keeps the division off zero.
    if (Param.ExptType == kStaticFatigue && ApTimer::Frequency() > 0) {
        const int64_t seconds = (ApTimer::Now() - Motion.StaticStartTicks) / ApTimer::Frequency();
        text += "\rElapsed time " + QString::number(seconds) + " seconds";
    }
    return text;
}

namespace {

// "0.00 N" with a blank where a negative load has its sign.
QString SignedNewtons(double load) {
    const QString text = FormatNumber(load, "0.00 N");
    // A leading blank pads positive loads to the width of negative ones: " 1.20 N" against "-1.20
    // N".
    return text.startsWith('-') ? text : ' ' + text;
}

}  // namespace

QString LoadLineText(double load, double maxLoad, bool withMax) {
    QString text = "Load " + SignedNewtons(load);
    if (withMax)
        text += " max " + SignedNewtons(maxLoad);
    return text;
}

bool LoadDropped(double load, double maxLoad) {
    // With MinBreakLoad 1 and BreakFactor 0.5, a maximum of 10 N and a load of 4 N count as a
    // drop. A maximum of 0.8 N never does.
    return maxLoad > double(Param.MinBreakLoad) && load <= double(Param.BreakFactor) * maxLoad;
}

MoveReport ReportFor(MoveResult result, uint8_t reportMask) {
    struct Row {
        MoveResult result;
        uint8_t bit;
        const char* heading;
        const char* text;
    };
    static constexpr Row kRows[] = {
        {MoveResult::StoppedByUser, kReportStopped, "MOTION INTERRUPTED", "Move stopped by user"},
        {MoveResult::Contact, kReportContact, "CONTACT DETECTED",
         "Faceplates in unexpected contact"},
        {MoveResult::Break, kReportBreak, "BREAK DETECTED", "Unexpected break detected"},
        {MoveResult::HardLimit, kReportHardLimit, "HARD LIMIT", "Hard limit detected"},
        {MoveResult::NotSafe, kReportNotSafe, "NOT SAFE TO MOVE", "Contact detection is disabled"},
        {MoveResult::LoadTooHigh, kReportLoadTooHigh, "NOT SAFE TO MOVE",
         "The load cell signal is too high. The load cell could be overloaded and might be "
         "damaged if loaded further."},
    };
    // Otherwise a result is reported only when its row exists and its bit is in the mask. Results
    // without a row, such as TargetReached, give an empty report.
    if (result == MoveResult::LocalControl)  // always reported
        return {"DRIVE UNDER LOCAL CONTROL", "Stepper motor drive is in local control mode"};
    for (const Row& row : kRows) {
        if (row.result != result || !(reportMask & row.bit))
            continue;
        // A break is reported only on a bend test, even when its bit is set.
        if (result == MoveResult::Break && !Prog.IsBendTest)
            return {};
        return {row.heading, row.text};
    }
    return {};
}

RateProfile ComputeRateProfile(int32_t rateMode, int32_t p, double probeReply) {
    const double d = Param.FiberDiameter * 1.198;
    const double s = Param.MicronsPerStep;
    // The probe answer is inverted here. A reply of 0 makes q infinite, and the values it divides
    // become 0.
    const double q = 1.0 / probeReply;
    const double offset =
        (Param.CoatingDiameter / std::sin(Param.GrooveAngle * std::numbers::pi / 360) -
         Param.GrooveDepth) /
        s;
    RateProfile profile;
    if (rateMode == 1) {
        const double rate = Param.ExptStressRate;
        // The starting rate is the stress rate divided by the stress change of the step from p to
        // p - 1.
        profile.initialRate = rate / (Steps2Stress(p - 1) - Steps2Stress(p));
        const double a = Param.Modulus * 1000 * d / (s * q * rate);
        const double b = d * Param.ModulusA / s;
        const double c = Steps2Stress(p) / (rate * q) + 0.5;
        profile.values = {a, b, c, offset, std::sqrt(a / b), std::sqrt(a * b)};
    } else {
        const double rate = double(Param.ExptStrainRate) / 60 / 100;
        profile.initialRate = rate * 100 / (Steps2Strain(p - 1) - Steps2Strain(p));
        const double a = d / (s * q * rate);
        const double c = (Steps2Strain(p) / 100) / (rate * q) + 0.5;
        profile.values = {a, 0, c, offset, 0, 0};
    }
    // Non-finite values become 0, for example when two neighbouring positions give the same stress
    // and the division is infinite.
    profile.initialRate = Finite(profile.initialRate);
    for (double& value : profile.values) value = Finite(value);
    return profile;
}

double RequiredRateOfMode(int32_t rateMode, int32_t position) {
    // Any mode other than 1 takes the strain-rate branch.
    if (rateMode == 1)
        return double(Param.ExptStressRate) / (Steps2Stress(position - 1) - Steps2Stress(position));
    return double(Param.ExptStrainRate) / 60 /
           (Steps2Strain(position - 1) - Steps2Strain(position));
}

std::vector<double> ComputeStepRates(int32_t rateMode, int32_t from, int32_t target) {
    // At least 1 step per second, even if MaxStepRate is 0 or negative.
    const double fastest = std::max(Param.MaxStepRate, 1);
    const int32_t step = target > from ? 1 : -1;
    // One rate for each step, for leaving that position. From 10 to 7 the rates are for 10, 9 and
    // 8; an equal target gives no rates.
    std::vector<double> rates(size_t(std::llabs(int64_t(target) - from)));
    int32_t position = from;
    for (double& rate : rates) {
        const double needed = RequiredRateOfMode(rateMode, position);
        // Where the model gives no finite, positive rate the load hardly
        // changes: the motor goes as fast as it may.
        rate = std::isfinite(needed) && needed > 0 ? std::min(needed, fastest) : fastest;
        position += step;
    }
    return rates;
}

void PlayBreakSound() {
    // "Beep" in any letter case plays the platform beep and nothing else.
    if (Param.BreakSound.compare("Beep", Qt::CaseInsensitive) == 0) {
        Svc().sound->Beep();
        return;
    }
    // Only a file of the sound folder: the stored name never leads elsewhere.
    const QString name = QFileInfo(Param.BreakSound).fileName();
    Svc().sound->PlayWave(Prog.AppPath + "/Sounds/" + name);
}

void AlertSound() {
    PlayBreakSound();
    // RepeatSounds is in seconds: 3 repeats the sound every 3000 ms. Without an installed repeat,
    // the sound plays only once.
    if (Param.RepeatSounds >= 1 && Motion.Repeat)
        Motion.Repeat->Start(Param.RepeatSounds * 1000);
}

void StopAlertSound() {
    // Does nothing when no repeat is installed.
    if (Motion.Repeat)
        Motion.Repeat->Stop();
}

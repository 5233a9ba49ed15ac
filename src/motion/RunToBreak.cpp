
/*
 * Runs the bend test from start to end. RunToBreak plans the start and target positions from the
 * preload and the fiber model, closes the faceplates to the start, and then makes the breaking
 * move at the rate the experiment type asks for. Each break the drive records becomes one result
 * row through BreakQuantitiesAt and ResultCells. The row is added to the datasheet grid and
 * appended to the data file, and an export is offered for any rows the file did not take. The
 * shared BreakRun record carries positions, the experiment start and the interrupted flag between
 * these steps and between runs.
 */
#include "motion/RunToBreak.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "data/DataFileWindows.h"
#include "seams/Clock.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "data/DataFile.h"
#include "data/DataGlobals.h"
#include "data/DatasheetView.h"
#include "hw/ApTimer.h"
#include "hw/Motor.h"
#include "mechanics/Fiber.h"
#include "motion/Motion.h"
#include "motion/RunContext.h"
#include "params/Parameters.h"
#include "params/SetupPanelLogic.h"
#include "params/Utilities.h"

// Shared by every step of a run and kept between runs, which is what lets an interrupted static
// experiment be continued with its old start time.
BreakRunGlobals BreakRun;

namespace {

constexpr double kTargetStrainPct = 30;
// A preload stress or strain at or below this counts as no preload, so the current position is
// kept.
constexpr double kSmallestPreload = 0.01;
// Every unexpected ending of a move is reported; a break only where none is
// expected.
constexpr uint8_t kReportAll = kReportStopped | kReportContact | kReportBreak | kReportHardLimit |
                               kReportNotSafe | kReportLoadTooHigh;
// The breaking move reports the same unexpected endings, except a break, which is what it is meant
// to cause.
constexpr uint8_t kReportBreaking = kReportAll & ~kReportBreak;

bool IsStatic() {
    return Param.ExptType == kStaticFatigue;
}

bool RateControlled() {
    return Param.ExptType == kConstantStressRate || Param.ExptType == kConstantStrainRate;
}

// The room the coated fiber takes in the groove: the coating diameter divided by the sine of half
// the groove angle, with the angle given in degrees. A 60-degree groove gives sin 30° = 0.5, so
// the room is twice the coating diameter.
double CoatingRoom() {
    return Param.CoatingDiameter / std::sin(Param.GrooveAngle * std::numbers::pi / 360);
}

// The starting motor rate in steps/s. Constant speed divides µm/s by the step size, so 50 µm/s at
// 0.5 µm/step gives 100. Rate-controlled tests ask the fiber model at the start position, and any
// other type gets 0.
double InitialRate(int32_t start) {
    switch (Param.ExptType) {
        case kConstantSpeed:
            return Param.ExptSpeed / Param.MicronsPerStep;
        case kConstantStressRate:
        case kConstantStrainRate:
            return RequiredRate(start);
        default:
            return 0;  // hold and watch
    }
}

// Widened to 64 bits so that the absolute value of the most negative int32 cannot overflow.
bool WithinTravel(int32_t position) {
    return std::abs(int64_t(position)) <= int64_t(Motor.TravelLimit);
}

// The alert that calls the person to the apparatus. The repetition
// (tmrSounds, every RepeatSounds seconds) starts and stops at these two
// points; for now the sound plays once.
void StartBreakAlert() {
    AlertSound();
}
void StopBreakAlert() {
    StopAlertSound();
}

// Always returns false, so a caller can return its result straight after the person has been told.
bool CancelMove(const QString& why) {
    MsgBox(why + "\rMove cancelled", Mb::Exclamation);
    return false;
}

// The start and target positions; false (with the person told) when the
// test cannot start.
bool PlanPositions() {
    const int32_t current = Motor.MotorPosition;
    const std::optional<int32_t> start = PreloadStartPosition(current);
    if (!start)
        return CancelMove(
            "The preload can not be reached: the fiber model gives no position for it.");
    BreakRun.StartPos = *start;
    BreakRun.TargetPos = BreakTargetPosition();
    // A rate-controlled test that would need more than MaxStepRate at its start is moved down to
    // the first position the motor can keep up with.
    if (RateControlled() && BreakRun.StartPos > BreakRun.TargetPos)
        BreakRun.StartPos = RateLimitPosition(BreakRun.StartPos, BreakRun.TargetPos);
    // Positions fall as the faceplates close, so the start must not lie below the target.
    if (BreakRun.StartPos < BreakRun.TargetPos)
        return CancelMove("Target position greater than start position!");
    if (!WithinTravel(BreakRun.StartPos) || !WithinTravel(BreakRun.TargetPos))
        return CancelMove("The start position lies beyond the travel limit!");
    return true;
}

// Brings the faceplates to the start position; false when the run ends.
bool ReachStart() {
    // A start above the current position would mean opening the faceplates, so the person is asked
    // to set up the fiber instead and the run ends.
    if (BreakRun.StartPos > Motor.MotorPosition) {
        Go(QStringLiteral("The faceplates should be opened and a fiber inserted before "
                          "attempting to break a fiber!"),
           {QStringLiteral("&Ok")}, Mb::Exclamation, QString());
        return false;
    }
    if (BreakRun.StartPos < Motor.MotorPosition) {
        // With no breaks expected and every ending reported, a break on the way to the start stops
        // this move as an unexpected one.
        Motion.BreaksExpected = 0;
        Motor.BreaksCounted = 0;
        const double rate = PreloadSpeedOfMode() / Param.MicronsPerStep;
        const MoveResult result = Move(BreakRun.StartPos, rate, kStopOnBreak, kReportAll,
                                       QStringLiteral("Moving to start position"));
        if (result != MoveResult::TargetReached) {
            // An automatic run overwrites Motion.Result with TargetReached when a fiber broke
            // during the move to the start; the test still ends here.
            if (CurrentRunContext().AutomaticRun() && result == MoveResult::Break)
                Motion.Result = MoveResult::TargetReached;
            return false;
        }
    }
    // The breaking move's initial rate is computed for StartPos, so the motor must stand exactly
    // there.
    if (Motor.MotorPosition != BreakRun.StartPos) {
        MsgBox("Bug! StartPos <> Position in RunToBreak!\rPlease report to Korvane",
               Mb::Exclamation);
        return false;
    }
    return true;
}

// A static experiment that was stopped may be continued: its start time is
// kept, and the times to failure count from it.
bool ContinueInterruptedStatic() {
    // Offered only for a static experiment whose last run ended without a break and whose start
    // time is still valid, and never while Prog.Rabbit is set.
    if (!IsStatic() || !BreakRun.InterruptedStatic || Prog.Rabbit ||
        !BreakRun.ExperimentStart.isValid())
        return false;
    return MsgBox("Do you want to continue the interrupted static experiment?",
                  Mb::YesNo | Mb::Question, QStringLiteral("RESTART")) == Mb::Yes;
}

MoveResult BreakFibers(bool continued) {
    const QDateTime now = ClockDateTime();
    // Continuing keeps the old start, so an experiment begun 330 s before this move gets
    // SecondsBeforeMove 330, and that is added to every time to failure. A new experiment starts
    // its clock now.
    if (continued) {
        BreakRun.SecondsBeforeMove = double(BreakRun.ExperimentStart.msecsTo(now)) / 1000;
    } else {
        BreakRun.ExperimentStart = now;
        BreakRun.SecondsBeforeMove = 0;
        Motion.StaticStartTicks = ApTimer::Now();
    }
    Motion.BreaksExpected = Param.TestingCount;
    Motor.BreaksCounted = 0;
    const MoveResult result =
        Move(BreakRun.TargetPos, InitialRate(BreakRun.StartPos), kStopOnBreak, kReportBreaking,
             QStringLiteral("BREAKING FIBERS"), IsStatic() ? 0 : Param.ExptType);
    return result;
}

// Both drives time their breaks from the start of the breaking move.
double SecondsToFailure(int index) {
    // Ticks since the breaking move began, divided by the timer frequency, plus the time before
    // the move. For example, 2,500,000 ticks at 1,000,000 per second with SecondsBeforeMove 330
    // gives 332.5 s. Without a positive frequency only SecondsBeforeMove counts.
    double seconds = 0;
    if (ApTimer::Frequency() > 0)
        seconds = double(Motor.BreakTable[size_t(index)].ticks - Motor.MoveStartTicks) /
                  double(ApTimer::Frequency());
    return BreakRun.SecondsBeforeMove + seconds;
}

bool AskToReport(int counted) {
    // An automatic run always reports. Otherwise the alert sounds while the person decides and
    // stops once they answer.
    if (CurrentRunContext().AutomaticRun())
        return true;
    StartBreakAlert();
    const QString text = QString::number(counted) + " break" + (counted > 1 ? "s" : "") +
                         " detected\r\nReport results?";
    const int answer = MsgBox(text, Mb::YesNo | Mb::Question, QStringLiteral("REPORT RESULTS"));
    StopBreakAlert();
    return answer == Mb::Yes;
}

// One row per recorded break, every one on the grid before any is written:
// when the data file fails, the export then offered holds them all. The
// rows after a failed one stay out of the file, which must not get them
// with a line missing before them.
void ReportBreaks(int recorded, BreakReport& report) {
    DatasheetGrid& grid = Data.grdResults;
    const int firstRow = grid.Rows();
    // Break table entries are read from index 1, capped at kBreakTableSize however many breaks
    // were recorded. Each row is numbered by its grid row less one. ResultCells reads
    // SpecimenCount before this row raises it.
    for (int i = 1; i <= std::min(recorded, kBreakTableSize); ++i) {
        const QStringList cells =
            ResultCells(i, Motor.BreakTable[size_t(i)].position, SecondsToFailure(i));
        const int row = grid.AddRow();
        grid.SetRowCells(row, QStringList{QString::number(row - 1)} + cells);
        ++Param.SpecimenCount;
    }
    DataWindows().SpecimenCountChanged();
    report.rows = grid.Rows() - firstRow;
    // AppendResultRows gives how many rows, counted from firstRow, reached the file. If 3 of 5
    // rows went in, the export is offered for the 2 missing of the 5.
    report.rowsInFile = AppendResultRows(firstRow, grid.Rows() - 1);
    if (report.rowsInFile < report.rows)
        report.exportedTo =
            OfferExportOfUnwrittenRows(report.rows - report.rowsInFile, report.rows);
}

// A distance in steps, rounded with halves to the even neighbour as the
// fiber model rounds; empty when it is no position at all.
std::optional<int32_t> StepsFor(double steps) {
    // nearbyint rounds by the current rounding mode, which by default sends halves to even: 2.5
    // gives 2 and 3.5 gives 4. NaN, infinities and values beyond the int32 range give no position.
    const double rounded = std::nearbyint(steps);
    if (!std::isfinite(rounded) || std::fabs(rounded) > double(INT32_MAX))
        return std::nullopt;
    return int32_t(rounded);
}

QString Fixed(double value, int decimals) {
    return FormatFixed(value, 1, decimals);
}

QString DateTimeText(const QDateTime& when) {
    return when.toString(QStringLiteral("yy/MM/dd HH:mm:ss"));
}

QString ParameterText() {
    // The seventh field is the speed in a constant-speed test. In other tests it is the start gap:
    // the start position in µm plus the groove depth.
    const double gapOrSpeed = Param.ExptType == kConstantSpeed
                                  ? Param.ExptSpeed
                                  : BreakRun.StartPos * Param.MicronsPerStep + Param.GrooveDepth;
    const QStringList parts = {
        Fixed(Param.FiberDiameter, -3), Fixed(Param.CoatingDiameter, -3),
        Fixed(Param.GrooveDepth, -3),   Fixed(Param.GrooveAngle, -3),
        Fixed(Param.Modulus, -3),       Fixed(Param.ModulusA, -3),
        Fixed(gapOrSpeed, -3),          DateTimeText(BreakRun.ExperimentStart)};
    return parts.join(' ');
}

}  // namespace

QDateTime ClockDateTime() {
    // The anchor pairs one clock reading with the wall time taken at that moment, and later calls
    // add the elapsed ticks to it. The anchor is renewed when the services hold a different clock,
    // when the clock runs backwards, or when its frequency is not positive. A call that renews it
    // returns that wall time unchanged.
    struct Anchor {
        const Clock* clock = nullptr;
        int64_t ticks = 0;
        QDateTime wall;
    };
    static Anchor anchor;
    Clock& clock = *Svc().clock;
    const int64_t now = clock.Now();
    const int64_t frequency = clock.Frequency();
    if (anchor.clock != &clock || now < anchor.ticks || frequency <= 0) {
        anchor = {&clock, now, QDateTime::currentDateTime()};
        return anchor.wall;
    }
    // At 1000 ticks per second, a reading 2500 ticks after the anchor gives the anchor's wall time
    // plus 2500 ms.
    return anchor.wall.addMSecs(
        std::llround(double(now - anchor.ticks) * 1000 / double(frequency)));
}

double RequiredRate(int32_t position) {
    return RequiredRateOfMode(Param.ExptType, position);
}

int32_t RateLimitPosition(int32_t from, int32_t floor) {
    // Tests positions from `from` down to floor + 1; floor itself is returned without being
    // tested. A rate that is NaN, infinite, zero or negative does not count as within the limit.
    for (int32_t i = from; i > floor; --i) {
        const double rate = RequiredRate(i);
        if (std::isfinite(rate) && rate > 0 && rate < Param.MaxStepRate)
            return i;
    }
    return floor;
}

std::optional<int32_t> PreloadStartPosition(int32_t current) {
    // Type 1 gives a gap in µm, type 2 a stress and type 3 a strain. A stress or strain of 0.01 or
    // less, or any other type, keeps the current position. A converted position of 0 steps is
    // treated as the model finding none.
    switch (Param.PreloadType) {
        case 1:
            return StepsFor(Param.PreloadGap / Param.MicronsPerStep);
        case 2:
            if (Param.PreloadStress > kSmallestPreload) {
                const int32_t steps = Stress2Steps(Param.PreloadStress);
                return steps != 0 ? std::optional(steps) : std::nullopt;
            }
            return current;
        case 3:
            if (Param.PreloadStrain > kSmallestPreload) {
                const int32_t steps = Strain2Steps(Param.PreloadStrain);
                return steps != 0 ? std::optional(steps) : std::nullopt;
            }
            return current;
        default:
            return current;
    }
}

int32_t BreakTargetPosition() {
    // The larger position ends the move, which is the one the closing faceplates reach first. When
    // the coating's size gives no position, the strain target stands alone. Targets of 1200 and
    // 1500 steps give 1500.
    const int32_t byStrain = Strain2Steps(kTargetStrainPct);
    const int32_t byCoating =
        StepsFor(Param.CoatingDiameter / Param.MicronsPerStep).value_or(byStrain);
    return std::max(byStrain, byCoating);
}

BreakQuantities BreakQuantitiesAt(int32_t p) {
    const double s = Param.MicronsPerStep;
    BreakQuantities q;
    q.strain = Steps2Strain(p);
    q.stress = Strain2Stress(q.strain);
    // The position one step closer, p - 1, gives the strain and stress gained over one step. dt is
    // the time that step takes in this experiment, and the speed and both rates follow from it.
    const double strain1 = Steps2Strain(p - 1);
    const double stress1 = Strain2Stress(strain1);
    q.gap = p * s + Param.GrooveDepth - CoatingRoom();
    double dt = 0;
    switch (Param.ExptType) {
        case kConstantSpeed:
            dt = s / Param.ExptSpeed;
            break;
        case kConstantStressRate:
            dt = (stress1 - q.stress) / double(Param.ExptStressRate);
            break;
        case kConstantStrainRate:
            // ExptStrainRate is per minute, so the time for one step's strain is scaled by 60 into
            // seconds.
            dt = (strain1 - q.strain) / double(Param.ExptStrainRate) * 60;
            break;
        default:
            return q;  // static: no rates
    }
    q.speed = s / dt;
    q.strainRate = (strain1 - q.strain) / dt * 60;
    q.stressRate = (stress1 - q.stress) / dt;
    switch (Param.ExptType) {
        case kConstantSpeed: {
            // The mean stress rate over the last fifth of the load.
            const double t80 = Stress2Gap(0.8 * q.stress);
            // Stress2Gap gives the gap at which the stress is 80 % of this one. That distance
            // divided by the speed is the time taken by the last fifth of the load, over which 0.2
            // × stress is gained.
            q.effectiveStressRate = 0.2 * q.stress * q.speed / (t80 - p * s);
            break;
        }
        case kConstantStressRate:
            q.effectiveStressRate = q.stressRate;
            break;
        default:
            // The strain rate in %/min, divided by 100 and by 60, is a strain per second, which is
            // then scaled by Modulus × 1000.
            q.effectiveStressRate = double(Param.ExptStrainRate) / 100 / 60 * Param.Modulus * 1000;
            break;
    }
    return q;
}

QStringList ResultCells(int index, int32_t position, double seconds) {
    const BreakQuantities q = BreakQuantitiesAt(position);
    // In an automatic run the second cell reads loop:index, such as 3:7, instead of the break
    // index. The third cell always holds the break index.
    const QString indexText =
        CurrentRunContext().AutomaticRun()
            ? QString::number(Param.AutoLoopCount) + ":" + QString::number(Param.AutoIndex)
            : QString::number(index);
    // The break's date and time are the experiment start plus its seconds to failure, rounded to
    // the millisecond.
    const QDateTime when = BreakRun.ExperimentStart.addMSecs(std::llround(seconds * 1000));
    QStringList cells = {QString::number(Param.SpecimenCount),
                         indexText,
                         QString::number(index),
                         Fixed(q.gap, 1),
                         Fixed(q.strain, 3),
                         Fixed(q.stress, 1)};
    // A static test has no rates, so its four rate cells read 0.
    if (IsStatic())
        cells << "0"
              << "0"
              << "0"
              << "0";
    else
        cells << Fixed(q.speed, 1) << Fixed(q.strainRate, 3) << Fixed(q.stressRate, 2)
              << Fixed(q.effectiveStressRate, 2);
    // An empty cell separates the date and time from the parameter text.
    cells << Fixed(seconds, 2) << when.toString(QStringLiteral("yy/MM/dd"))
          << when.toString(QStringLiteral("HH:mm:ss")) << QString() << ParameterText();
    return cells;
}

BreakReport RunToBreak() {
    BreakReport report;
    // Set first so that a return before any move leaves TargetReached.
    Motion.Result = MoveResult::TargetReached;
    // Asked before planning, so a continued experiment keeps its start time even though the
    // preload and the move to the start are done again.
    const bool continued = ContinueInterruptedStatic();
    if (!PlanPositions() || !ReachStart())
        return report;
    // expected stays 0 when the run ends before the breaking move.
    report.expected = Param.TestingCount;
    const MoveResult result = BreakFibers(continued);
    // Reaching the target means the move ended before all the expected breaks were counted.
    if (result == MoveResult::TargetReached)
        TellMoveProblem(QStringLiteral("BREAKS NOT DETECTED"),
                        QStringLiteral("Not all breaks detected before end of move"),
                        QStringLiteral("BREAK NOT DETECTED"));
    // Any result other than Break, such as a user stop, marks the run as interrupted, which lets a
    // static experiment be continued next time.
    BreakRun.InterruptedStatic = result != MoveResult::Break;
    Motion.BreaksExpected = 0;
    const int counted = Motor.BreaksCounted;
    report.broken = counted;
    if (counted < 1)
        return report;
    const bool wanted = AskToReport(counted);
    // Breaks are collected from the drive whether or not the person wants them reported; only
    // writing the rows depends on the answer.
    const int recorded = TheDrive().CollectBreaks();
    if (wanted)
        ReportBreaks(recorded, report);
    return report;
}

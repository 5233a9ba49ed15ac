
#include "auto/AutoSequence.h"

#include <algorithm>
#include <cmath>

#include "auto/AutoModeState.h"
#include "auto/AutoScript.h"
#include "auto/Email.h"
#include "auto/Loader.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "data/DataGlobals.h"
#include "hw/Motor.h"
#include "motion/Motion.h"
#include "motion/MoveCommands.h"
#include "motion/RunToBreak.h"
#include "motion/RunContext.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "tension/Servo.h"
#include "tension/StripRun.h"
#include "tension/TensionRun.h"

namespace {

// The gaps (mm) that suit the loader's width: the loading gaps the check
// accepts and the one it recommends, and how far the faceplates close on a
// fed fiber.
struct WidthGaps {
    double lowest, highest, recommended, closing;
};

// The extra-wide option counts only together with the wide one.
WidthGaps GapsOfLoaderWidth() {
    if (!Param.WideLoader)
        return {16, 22, 20, 10};
    if (!Param.ExtraWideLoader)
        return {34, 44, 40, 15};
    return {40, 50, 45, 25};
}

// How a move ended, as the failure of a break tells it.
QString MoveEndingText(MoveResult result) {
    switch (result) {
        case MoveResult::TargetReached:
            return QStringLiteral("the move ended without a fiber break");
        case MoveResult::StoppedByUser:
            return QStringLiteral("the move was stopped");
        case MoveResult::Contact:
            return QStringLiteral("the faceplates touched");
        case MoveResult::Break:
            return QStringLiteral("a fiber broke");
        case MoveResult::HardLimit:
            return QStringLiteral("a hard limit was met");
        case MoveResult::NotSafe:
            return QStringLiteral("the drive was not safe to move");
        case MoveResult::LoadTooHigh:
            return QStringLiteral("the load was too high");
        case MoveResult::LocalControl:
            return QStringLiteral("the drive was in local control");
        case MoveResult::NoReply:
            return QStringLiteral("the System Controller stopped answering");
        default:
            return QStringLiteral("the move ended with status ") + QString::number(int(result));
    }
}

// What one break's cycle came to.
struct Cycle {
    enum Kind { Done, Stopped, Failed, Unrecorded } kind = Done;
    QString stage;  // what was under way when it failed
    MoveResult result = MoveResult::TargetReached;
    QString ending;  // how the move ended, when more is to be told than its result
};

Cycle Failed(const QString& stage) {
    return Cycle{Cycle::Failed, stage, Motion.Result, QString()};
}

Cycle Stopped() {
    return Cycle{Cycle::Stopped, QString(), Motion.Result, QString()};
}

// The break made, with the result rows it added as the data file holds them.
struct BreakMade {
    BreakReport report;
    QStringList rows;
};

QStringList NewestResultRows(int count) {
    const DatasheetGrid& grid = Data.grdResults;
    QStringList rows;
    for (int row = std::max(2, grid.Rows() - count); row < grid.Rows(); ++row)
        // The cells the data file holds: all but the grid's row number.
        rows << grid.RowCells(row).mid(1).join(u',');
    return rows;
}

// The breaking move's end: a shortfall says how many fibers did break.
Cycle BreakFailed(const BreakReport& report) {
    Cycle cycle = Failed(QStringLiteral("breaking the fiber"));
    if (report.broken > 0) {
        if (cycle.result != MoveResult::TargetReached)
            cycle.ending = MoveEndingText(cycle.result) + "; ";
        cycle.ending +=
            QStringLiteral("%1 of %2 fibers broke").arg(report.broken).arg(report.expected);
    }
    return cycle;
}

bool Running() {
    return AutoMode.AutoModeRunning;
}

// The testers that pull one fiber held in capstan grips per test: no
// loader, no faceplates.
bool PullTester() {
    return IsSingleFiberPullKind(Prog.kind);
}

// How a failure of a pull tester's test is told, by the kind of pull.
struct PullWords {
    QString stage;      // the pull under way
    QString afterward;  // the move back to the load position after it
    QString noResult;   // the pull was made but gave no result
};

PullWords WordsOfPull() {
    if (Prog.MavekType)
        return {QStringLiteral("stripping the fiber"),
                QStringLiteral("moving to the fiber load position after the strip"),
                QStringLiteral("the fiber was stripped but no result could be worked out")};
    if (Prog.DraxoType)
        return {QStringLiteral("pulling out the fiber"),
                QStringLiteral("moving to the fiber load position after the pullout"),
                QStringLiteral("the fiber was pulled out but no result could be worked out")};
    return {QStringLiteral("pulling the fiber to its break"),
            QStringLiteral("moving to the fiber load position after the break"),
            QStringLiteral("the fiber broke but no result could be worked out")};
}

// What the moves see of the run while the sequence goes on. The running flag
// is read as it is now: the stop button clears it in the middle of a move.
class AutoRunContext : public RunContext {
public:
    bool AutomaticRun() const override { return Running(); }
    bool RetryPending() const override { return AutoMode.RetryPending; }
    void MailProblem(const QString& subject, const QString& body) override {
        MaybeSendEmail(subject, body);
    }
};

// The recommended values, set when the person agrees.
bool ConfirmParameters(AutoSequenceView& view) {
    if (PullTester() || AutoParametersRecommended())
        return true;
    MyMsgBoxRequest box;
    box.vertical = true;
    box.icon = Mb::Exclamation;
    box.title = QStringLiteral("CHECK PARAMETERS FOR AUTOMATIC MODE");
    box.message = QStringLiteral(
        "For correct operation of the Korvane Automatic Fiber Loader "
        "the following parameters values re recommended:\r\n\r\n"
        "     Loading gap 20 mm (40/60 mm for Wide/Extra wide option)\r\n"
        "     Testing count 1\r\n"
        "     Groove angle 90\u00B0\r\n\r\n"
        "At least one of these parameters is not set to the recommended value. \r\n\r\n"
        "Do you want to set all of these parameters to their recommended values?");
    box.buttons = {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel"),
                   QString()};
    box.descriptions = {QStringLiteral("Reset these parameters to the correct values"),
                        QStringLiteral("Continue with the current values"),
                        QStringLiteral("Cancel automatic mode"), QString()};
    switch (Svc().dialogs->MyMsgBox(box)) {
        case 1:
            Param.LoadGap = RecommendedLoadGap();
            Param.TestingCount = 1;
            Param.GrooveAngle = 90;
            view.RefreshSetupPanel();
            return true;
        case 2:
            return true;
        default:
            return false;
    }
}

// The section of the next break, after the "ALL" block; a script that has
// run out of sections starts the next loop. False when every loop is made.
bool ApplyNextBreak() {
    AutoScripts.AppliedLines.clear();
    FindAndRead(-1);
    if (!FindAndRead(Param.AutoIndex)) {
        Param.AutoIndex = 1;
        ++Param.AutoLoopCount;
    }
    if (Param.AutoLoopCount > Param.AutoLoops)
        return false;
    FindAndRead(Param.AutoIndex);
    // Blank script lines leave nothing worth keeping.
    QStringList kept;
    for (const QString& line : AutoScripts.AppliedLines.split(QStringLiteral("\r\n")))
        if (!line.trimmed().isEmpty())
            kept << line + QStringLiteral("\r\n");
    AutoScripts.AppliedLines = kept.join(QString());
    return true;
}

MoveResult CloseOnFiber() {
    // A damaged setting must not turn into a move to nowhere.
    if (!(Param.MicronsPerStep > 0))
        return Motion.Result = MoveResult::NotSafe;
    const double steps = ClosingGapMm() * 1000 / Param.MicronsPerStep;
    // Halves go to the even neighbour, as every other gap is rounded.
    const auto target = int32_t(std::nearbyint(steps));
    return Move(target, Param.MaxStepRate, 0, kReportStopped | kReportHardLimit | kReportNotSafe,
                QStringLiteral("GO TO ") + QString::number(steps, 'g', 15));
}

// A loader operation; false when the run was stopped during it.
bool LoaderStep(void (*operation)()) {
    if (Param.LoaderAttached)
        operation();
    return Running();
}

// The carriage to where a fiber is mounted (capstans) or fed (faceplates).
void GoToLoadPosition() {
    if (PullTester()) {
        // A servo left with the last run's factor would move at its speed.
        PrepareServo();
        LoadFiberCapstans();
    } else {
        LoadFibers();
    }
}

// Nobody mounts a fiber on a real pull tester but the person; the
// simulated one mounts its own. False when they would rather stop.
bool NextFiberMounted() {
    if (Prog.Simulated)
        return true;
    const QString text = "Mount the next fiber in the grips for " +
                         QStringLiteral("loop %1 of %2, %3 %4")
                             .arg(Param.AutoLoopCount)
                             .arg(Param.AutoLoops)
                             .arg(AutoScripts.SectionName)
                             .arg(Param.AutoIndex) +
                         ".\r\n\r\nOK starts the test; Cancel stops automatic mode.";
    return MsgBox(text, Mb::OkCancel | Mb::Question, QStringLiteral("MOUNT THE NEXT FIBER")) ==
           Mb::Ok;
}

// How a pull that made no row ended, when its move's result does not tell:
// refused before the fiber was pulled (a strip or pullout at a speed the
// motor cannot step says so), or pulled with nothing to report.
QString PullShortfall(const BreakReport& report, bool moved) {
    if (report.broken > 0)
        return WordsOfPull().noResult;
    if (moved)
        return QString();
    if (!Prog.KortelType && !StripSpeedWithinMotor())
        return QStringLiteral("the pull speed is faster than the motor can step");
    return QStringLiteral("the test was refused before the fiber was pulled");
}

BreakReport RunPull() {
    return Prog.KortelType ? tensionRunToBreak() : StripRun();
}

// Load position, mount, pull: the run of the program type writes the row.
Cycle PullNextFiber(BreakMade& made) {
    GoToLoadPosition();
    if (Motion.Result != MoveResult::TargetReached)
        return Failed(QStringLiteral("moving to the fiber load position"));
    if (!Running())
        return Stopped();
    if (!NextFiberMounted())
        return Stopped();
    if (!WaitBeforeBreak()) {
        Motion.Result = MoveResult::StoppedByUser;
        return Failed(QStringLiteral("waiting before the break"));
    }
    const int32_t loadPosition = Motor.MotorPosition;
    const BreakReport report = RunPull();
    made = {report, NewestResultRows(report.rows)};
    if (!report.Recorded())
        return Cycle{Cycle::Unrecorded, QStringLiteral("recording the results"), Motion.Result,
                     QString()};
    if (report.rows == 1)
        return Cycle{};
    Cycle cycle = Failed(WordsOfPull().stage);
    cycle.ending = PullShortfall(report, Motor.MotorPosition != loadPosition);
    return cycle;
}

// Load position, feed, close, slacken, break. `made` gets what the break
// came to; Done means every fiber broke and every row is recorded.
Cycle BreakNextFibers(BreakMade& made) {
    if (PullTester())
        return PullNextFiber(made);
    LoadFibers();
    if (Motion.Result != MoveResult::TargetReached)
        return Failed(QStringLiteral("opening to the fiber load position"));
    if (!Running() || !LoaderStep(&LoaderFeed))
        return Stopped();
    if (CloseOnFiber() != MoveResult::TargetReached)
        return Failed(QStringLiteral("closing the faceplates on the fiber"));
    if (!Running() || !LoaderStep(&LoaderSlacken))
        return Stopped();
    const std::optional<BreakReport> report = BreakFibersCommand();
    if (!report) {
        Motion.Result = MoveResult::StoppedByUser;
        return Failed(QStringLiteral("waiting before the break"));
    }
    made = {*report, NewestResultRows(report->rows)};
    if (!report->Recorded())
        return Cycle{Cycle::Unrecorded, QStringLiteral("recording the results"), Motion.Result,
                     QString()};
    if (Motion.Result != MoveResult::Break)
        return BreakFailed(*report);
    return Cycle{};
}

// Back to the load position and the broken fibers withdrawn.
Cycle ClearAfterBreak() {
    GoToLoadPosition();
    if (Motion.Result != MoveResult::TargetReached)
        return Failed(PullTester()
                          ? WordsOfPull().afterward
                          : QStringLiteral("opening to the fiber load position after the break"));
    if (!Running() || !LoaderStep(&LoaderWithdraw))
        return Stopped();
    return Cycle{};
}

// The loop and break go to the disk whenever they change, as a result row
// does: a run that is killed resumes at the break it had reached. A store
// that cannot be written is told of when the program ends.
void KeepCounters() {
    StoreParametersNow({QStringLiteral("AutoLoopCount"), QStringLiteral("AutoIndex")});
}

QString BreakName() {
    return QStringLiteral("Loop %1 of %2, %3 %4")
        .arg(Param.AutoLoopCount)
        .arg(Param.AutoLoops)
        .arg(AutoScripts.SectionName)
        .arg(Param.AutoIndex);
}

int ErrorsAllowed() {
    return std::max<int>(1, Param.AutoMaxErrorCount);
}

// Which break failed, why, and how many errors that makes.
QString FailureDetail(const Cycle& cycle) {
    const QString failure = cycle.ending.isEmpty() ? BreakFailureText(cycle.stage, cycle.result)
                                                   : cycle.stage + " failed: " + cycle.ending;
    return BreakName() + ": " + failure + " (error " + QString::number(AutoMode.AutoErrorCount) +
           " of " + QString::number(ErrorsAllowed()) + ")";
}

// Which break's rows are lost, and how many.
QString UnrecordedDetail(const BreakReport& report) {
    const int lost = report.rows - report.rowsInFile;
    const QString which =
        report.rows == 1
            ? QStringLiteral("the result of the break is")
            : QStringLiteral("%1 of the %2 results of the break are").arg(lost).arg(report.rows);
    return BreakName() + ": " + which + " neither in the data file nor in an export";
}

// Each result row of the break, where it was recorded; a row recorded
// nowhere is not shown as a result.
void ShowRows(AutoSequenceView& view, const BreakMade& made) {
    for (qsizetype i = 0; i < made.rows.size(); ++i) {
        if (i < made.report.rowsInFile)
            view.BreakRecorded(made.rows[i]);
        else if (!made.report.exportedTo.isEmpty())
            view.RowExported(made.rows[i], made.report.exportedTo);
    }
}

// True when the counted failure is to be tried again, with the apparatus
// cleared for it; otherwise `detail` gets what else went wrong, if anything.
bool ClearForAnotherTry(const Cycle& cycle, QString& detail) {
    if (cycle.result == MoveResult::StoppedByUser || AutoMode.AutoErrorCount >= ErrorsAllowed())
        return false;
    GoToLoadPosition();
    if (Motion.Result != MoveResult::TargetReached) {
        detail +=
            "; then " + BreakFailureText(QStringLiteral("clearing the apparatus"), Motion.Result);
        return false;
    }
    LoaderStep(&LoaderWithdraw);
    return true;
}

// Whoever follows the run from afar hears of it every EmailSendEvery breaks.
void CountBreakForStatusEmail() {
    if (!Running() || !Param.EmailSend || Param.EmailSendEvery < 1)
        return;
    if (++AutoMode.EmailSinceLast < Param.EmailSendEvery)
        return;
    AutoMode.EmailSinceLast = 0;
    SendAutoModeStatusEmail(Param.AutoLoopCount, Param.AutoLoops, Param.AutoIndex - 1);
}

AutoRunEnd Finish(AutoSequenceView& view, AutoRunEnd end) {
    AutoMode.RetryPending = false;
    view.RunEnded();
    return end;
}

AutoRunEnd Complete(AutoSequenceView& view) {
    Param.AutoLoopCount = 1;
    Param.AutoIndex = 1;
    KeepCounters();
    StopAutoMode(view);
    AlertSound();
    SendAutoModeFinishedEmail();
    MsgBox(QStringLiteral("Automatic mode finished succesfully."), Mb::Exclamation);
    StopAlertSound();
    return Finish(view, AutoRunEnd::Completed);
}

AutoRunEnd Problem(AutoSequenceView& view, const QString& detail) {
    SendAutoModeProblemEmail(detail);
    view.ProblemStopped(detail);
    return Finish(view, AutoRunEnd::Problem);
}

// Breaking on with nowhere for the results to go would only waste fibers:
// the person is told why the run stops before the next break.
AutoRunEnd ResultsLost(AutoSequenceView& view, const QString& detail) {
    MsgBox(detail + ".\r\nAutomatic mode stops at this break.", Mb::Exclamation,
           QStringLiteral("RESULTS NOT RECORDED"));
    return Problem(view, detail);
}

}  // namespace

AutoRunEnd RunAutoSequence(AutoSequenceView& view) {
    AutoRunContext context;
    const RunContextInstaller installed(context);
    AutoMode.AutoErrorCount = 0;
    view.UpdateStatusBar();
    view.EnterRunningState();
    if (!ConfirmParameters(view))
        return Finish(view, AutoRunEnd::Cancelled);
    FindAndRead(0);
    view.RefreshSetupPanel();
    if (!PullTester())
        MsgBox(QStringLiteral("Make sure that the end of the fiber is inserted approximately\r\n"
                              "5 mm from the left, between the spacer plates."),
               Mb::OkOnly, QStringLiteral("Check Fiber Position"));
    while (Running()) {
        if (!ApplyNextBreak())
            return Complete(view);
        KeepCounters();
        view.RefreshSetupPanel();
        view.UpdateStatusBar();
        DoEvents();
        // A stop that came in there ends the run before the next move.
        if (!Running())
            break;
        view.BreakStarting();
        // A failure that will be tried again is mailed, not left waiting
        // for a click.
        AutoMode.RetryPending = AutoMode.AutoErrorCount + 1 < ErrorsAllowed();
        BreakMade made;
        Cycle cycle = BreakNextFibers(made);
        if (cycle.kind == Cycle::Done) {
            // The break is made and its rows are kept: it counts from now,
            // on disk before its results are told, so that a run killed
            // while clearing the apparatus never makes it again.
            ++Param.AutoIndex;
            KeepCounters();
            ShowRows(view, made);
            CountBreakForStatusEmail();
            cycle = ClearAfterBreak();
        } else {
            ShowRows(view, made);
        }
        AutoMode.RetryPending = false;
        if (cycle.kind == Cycle::Unrecorded)
            return ResultsLost(view, UnrecordedDetail(made.report));
        // A move the stop ended is no failure of the break; a person who
        // would rather not mount the next fiber stops the run as the stop
        // button would.
        if (cycle.kind == Cycle::Stopped && Running())
            StopAutoMode(view);
        if (cycle.kind == Cycle::Stopped || !Running())
            break;
        if (cycle.kind == Cycle::Failed) {
            ++AutoMode.AutoErrorCount;
            view.UpdateStatusBar();
            QString detail = FailureDetail(cycle);
            if (!ClearForAnotherTry(cycle, detail))
                return Problem(view, detail);
            view.BreakRetried(detail);
            MaybeSendEmail(QStringLiteral("BREAK FAILED"), detail + ", trying again");
            continue;
        }
    }
    return Finish(view, AutoRunEnd::Stopped);
}

void StopAutoMode(AutoSequenceView& view) {
    AutoMode.AutoModeRunning = false;
    // A move under way ends now rather than at its target, which may be
    // minutes away.
    StopRequest();
    view.LeaveRunningState();
    view.UpdateStatusBar();
}

QString AutoModeStatusText() {
    QString text = QStringLiteral("AUTOMATIC MODE ");
    if (!AutoMode.AutoModeRunning)
        return text + QStringLiteral("OFF");
    text += QStringLiteral("ON: LOOP %1/%2, %3 %4")
                .arg(Param.AutoLoopCount)
                .arg(Param.AutoLoops)
                .arg(AutoScripts.SectionName)
                .arg(Param.AutoIndex);
    if (AutoMode.AutoErrorCount >= 1)
        text += QStringLiteral(" (%1 errors)").arg(AutoMode.AutoErrorCount);
    return text;
}

bool AutoParametersRecommended() {
    const WidthGaps gaps = GapsOfLoaderWidth();
    return Param.TestingCount == 1 && Param.GrooveAngle == 90 && Param.LoadGap >= gaps.lowest &&
           Param.LoadGap <= gaps.highest;
}

double RecommendedLoadGap() {
    return GapsOfLoaderWidth().recommended;
}

double ClosingGapMm() {
    return GapsOfLoaderWidth().closing;
}

QString BreakFailureText(const QString& stage, MoveResult result) {
    return stage + " failed: " + MoveEndingText(result);
}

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
#include "motion/RunContext.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"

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
        default:
            return QStringLiteral("the move ended with status ") + QString::number(int(result));
    }
}

// What one break's cycle came to.
struct Cycle {
    enum Kind { Done, Stopped, Failed } kind = Done;
    QString stage;  // what was under way when it failed
    MoveResult result = MoveResult::TargetReached;
};

Cycle Failed(const QString& stage) {
    return Cycle{Cycle::Failed, stage, Motion.Result};
}

Cycle Stopped() {
    return Cycle{Cycle::Stopped, QString(), Motion.Result};
}

bool Running() {
    return AutoMode.AutoModeRunning;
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
    if (AutoParametersRecommended())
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

// Load position, feed, close, slacken, break, load position, withdraw.
Cycle RunOneBreak() {
    LoadFibers();
    if (Motion.Result != MoveResult::TargetReached)
        return Failed(QStringLiteral("opening to the fiber load position"));
    if (!Running() || !LoaderStep(&LoaderFeed))
        return Stopped();
    if (CloseOnFiber() != MoveResult::TargetReached)
        return Failed(QStringLiteral("closing the faceplates on the fiber"));
    if (!Running() || !LoaderStep(&LoaderSlacken))
        return Stopped();
    if (!BreakFibersCommand()) {
        Motion.Result = MoveResult::StoppedByUser;
        return Failed(QStringLiteral("waiting before the break"));
    }
    if (Motion.Result != MoveResult::Break)
        return Failed(QStringLiteral("breaking the fiber"));
    LoadFibers();
    if (Motion.Result != MoveResult::TargetReached)
        return Failed(QStringLiteral("opening to the fiber load position after the break"));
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
    return BreakName() + ": " + BreakFailureText(cycle.stage, cycle.result) + " (error " +
           QString::number(AutoMode.AutoErrorCount) + " of " + QString::number(ErrorsAllowed()) +
           ")";
}

// True when the counted failure is to be tried again, with the apparatus
// cleared for it; otherwise `detail` gets what else went wrong, if anything.
bool ClearForAnotherTry(const Cycle& cycle, QString& detail) {
    if (cycle.result == MoveResult::StoppedByUser || AutoMode.AutoErrorCount >= ErrorsAllowed())
        return false;
    LoadFibers();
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

QString LastResultRow() {
    const DatasheetGrid& grid = Data.grdResults;
    if (grid.Rows() < 1)
        return QString();
    // The cells the data file holds: all but the grid's row number.
    return grid.RowCells(grid.Rows() - 1).mid(1).join(u',');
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
        const Cycle cycle = RunOneBreak();
        AutoMode.RetryPending = false;
        // A move the stop ended is no failure of the break.
        if (cycle.kind == Cycle::Stopped || !Running())
            break;
        if (cycle.kind == Cycle::Failed) {
            ++AutoMode.AutoErrorCount;
            view.UpdateStatusBar();
            QString detail = FailureDetail(cycle);
            if (!ClearForAnotherTry(cycle, detail))
                return Problem(view, detail);
            MaybeSendEmail(QStringLiteral("BREAK FAILED"), detail + ", trying again");
            continue;
        }
        ++Param.AutoIndex;
        KeepCounters();
        view.BreakRecorded(LastResultRow());
        CountBreakForStatusEmail();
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

#pragma once
// The unattended run of automatic mode. For every break of every loop the
// faceplates open to the load position, the loader feeds a fresh fiber, the
// faceplates close on it and break it (the break command writes the result
// row), and the loader clears the pieces. The script decides what changes
// from break to break; Param.AutoLoopCount and Param.AutoIndex say which
// break comes next, are on the disk whenever they change and survive a stop,
// a problem, a restart and a program that was killed.
//
// A tension tester has neither loader nor faceplates: for every break the
// carriage goes to the load position, a fiber is mounted in the grips (the
// person is asked to on a real tester; the simulated one mounts its own),
// and the tension run pulls it to its break and writes the row.
//
// A break that fails (a move ending other than as it should, fewer fibers
// broken than loaded among them) counts as one error and is tried again
// after the apparatus is cleared, until the errors reach AutoMaxErrorCount;
// then the run stops as a problem at that break, so the next Run offers to
// continue there. A move the person stopped ends the run at once.
//
// Every fiber that broke gets its result row, a failed attempt's too. A
// row counts as recorded when the data file or an export holds it; a break
// whose rows are recorded nowhere stops the run as a problem at once, before
// another fiber is broken.

#include <QString>
#include <cstdint>

#include "seams/MoveResult.h"

// What the run needs of the window that started it (the main window, or the
// console of a headless run).
class AutoSequenceView {
public:
    virtual ~AutoSequenceView() = default;
    // The set-up panel shows the parameters the script has just set.
    virtual void RefreshSetupPanel() = 0;
    virtual void UpdateStatusBar() = 0;
    // Every control off but the button that stops the run, and back.
    virtual void EnterRunningState() = 0;
    virtual void LeaveRunningState() = 0;
    // The status bar and the focus once the run has ended.
    virtual void RunEnded() = 0;
    // Progress, for a console to print: a break is about to be made, a
    // result row the data file holds, a row that only an export holds, and
    // a failed break that is to be tried again.
    virtual void BreakStarting() {}
    virtual void BreakRecorded(const QString& resultRow) { (void)resultRow; }
    virtual void RowExported(const QString& resultRow, const QString& exportFile) {
        (void)resultRow;
        (void)exportFile;
    }
    virtual void BreakRetried(const QString& detail) { (void)detail; }
    // The run stopped on a problem: which break and why.
    virtual void ProblemStopped(const QString& detail) { (void)detail; }
};

enum class AutoRunEnd {
    Completed,  // every loop made; the counters are back at 1
    Problem,    // a break failed too often or its rows were not recorded; the
                // counters stay at it
    Stopped,    // the person stopped the run
    Cancelled,  // the parameter check was cancelled
};

// Runs the sequence once the set-up window was left with Run
// (AutoMode.AutoModeRunning set). After a problem or a cancelled parameter
// check the run stays "on" until StopAutoMode.
AutoRunEnd RunAutoSequence(AutoSequenceView& view);

// The automatic-mode button pressed while the run is on: the run ends at its
// next step, and a move under way ends at once as stopped by the user.
void StopAutoMode(AutoSequenceView& view);

// Panel 1 of the main window's status bar for the bend testers.
QString AutoModeStatusText();

// The parameter check before a run: the loading gap of the loader's width,
// one fiber at a time, a 90° groove.
bool AutoParametersRecommended();
// The loading gap (mm) that the check's Yes sets.
double RecommendedLoadGap();
// How far (mm) the faceplates close on a fed fiber before the break.
double ClosingGapMm();
// The text of a failed break for the status e-mail, the problem e-mail and
// the console.
QString BreakFailureText(const QString& stage, MoveResult result);

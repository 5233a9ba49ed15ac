#include "app/HeadlessAutoRun.h"

#include <QTextStream>
#include <cstdio>

#include "app/StopSignals.h"
#include "auto/AutoModeState.h"
#include "auto/AutoScript.h"
#include "auto/AutoSequence.h"
#include "data/DataFile.h"
#include "params/Parameters.h"
#include "tension/HeadlessForcePlot.h"
#include "tension/HeadlessLoadTimePlots.h"
#include "tension/LoadTimePlotsView.h"

namespace {

void PrintLine(FILE* stream, const QString& line) {
    std::fputs(qPrintable(line + '\n'), stream);
    std::fflush(stream);
}

// Progress on standard output; problems on standard error, where every
// message of the run goes too.
class ConsoleProgress : public AutoSequenceView {
public:
    void RefreshSetupPanel() override {}
    void UpdateStatusBar() override {}
    void EnterRunningState() override {}
    void LeaveRunningState() override {}
    void RunEnded() override {}
    void BreakStarting() override { PrintLine(stdout, AutoModeStatusText()); }
    // A row the data file holds is a plain result; a row only an export
    // holds says so, and a row recorded nowhere is not printed at all.
    void BreakRecorded(const QString& resultRow) override {
        PrintLine(stdout, "Result: " + resultRow);
    }
    void RowExported(const QString& resultRow, const QString& exportFile) override {
        PrintLine(stdout,
                  "Result (not in the data file, exported to " + exportFile + "): " + resultRow);
    }
    void BreakRetried(const QString& detail) override {
        PrintLine(stdout, "Break failed, trying again: " + detail);
    }
    void ProblemStopped(const QString& detail) override {
        PrintLine(stderr, "Automatic mode stopped on a problem: " + detail);
    }
};

bool TakeScript(const QString& path) {
    QString error;
    const std::optional<QString> script = ReadScriptFile(path, error);
    if (!script) {
        PrintLine(stderr, "The script file " + path + " could not be read: " + error);
        return false;
    }
    Param.AutoScript = *script;
    Param.AutoFileName = path;
    AutoScripts.SavedScript = *script;
    return true;
}

bool TakeDataFile(const QString& path) {
    if (path.isEmpty() || path == Param.DataFileName)
        return !Param.DataFileName.isEmpty();
    if (file2grd(path))
        return true;
    PrintLine(stderr, "The data file " + path + " could not be opened");
    return false;
}

// What the set-up window checks before its Run hands over.
bool ReadyToRun() {
    SetSectionName();
    QString emailSendEvery = QString::number(Param.EmailSendEvery);
    if (ValidateAutoEntries(QString::number(Param.AutoLoopCount), QString::number(Param.AutoIndex),
                            emailSendEvery) != AutoEntry::None)
        return false;
    if (!ConfirmCounters())
        return false;
    const ScriptCheck check = CheckScript(Param.AutoScript, false);
    if (!check.ok && check.failedLine >= 0)
        PrintLine(stderr, "The script's line " + QString::number(check.failedLine + 1) +
                              " was refused");
    return check.ok;
}

// The run's load-time and force plots save their data instead, for as
// long as the run lasts.
class PlotsInstalled {
public:
    PlotsInstalled() {
        TensionPlotsView = &plots_;
        StripPlotView = &forcePlot_;
    }
    ~PlotsInstalled() {
        TensionPlotsView = nullptr;
        StripPlotView = nullptr;
    }
    PlotsInstalled(const PlotsInstalled&) = delete;
    PlotsInstalled& operator=(const PlotsInstalled&) = delete;

private:
    HeadlessLoadTimePlots plots_;
    HeadlessForcePlot forcePlot_;
};

}  // namespace

QString HeadlessScriptRefusal(ProgramKind kind, bool simulate) {
    if (!IsLoadCellKind(kind))
        return {};
    const QString type = ProgramTypeName(kind);
    if (!IsSingleFiberPullKind(kind))
        return type + " has no scripted runs";
    if (!simulate)
        return "A script on a real " + type +
               " needs someone to mount each fiber: run it from the automatic-mode window, "
               "or headless on the simulated apparatus (--simulate)";
    return {};
}

int RunScriptHeadless(const QString& scriptPath, const QString& dataPath) {
    if (!TakeScript(scriptPath) || !TakeDataFile(dataPath) || !ReadyToRun())
        return kRunFailedToStart;
    AutoMode.EmailSinceLast = 0;
    AutoMode.AutoModeRunning = true;
    ConsoleProgress progress;
    const PlotsInstalled plots;
    // A termination, an interrupt or a hang-up stops the run as the window's
    // stop button would: the counters stay at the break it had reached.
    const StopSignals stopSignals([&progress](int) {
        if (AutoMode.AutoModeRunning)
            StopAutoMode(progress);
    });
    switch (RunAutoSequence(progress)) {
        case AutoRunEnd::Completed:
            return kRunCompleted;
        case AutoRunEnd::Problem:
            return kRunProblem;
        default:
            return kRunStopped;
    }
}

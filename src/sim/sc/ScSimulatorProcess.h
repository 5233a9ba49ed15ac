#pragma once
// Starts bivane-sc-sim and learns the pseudo-terminal it serves, for
// --simulate and for tests that want the real executable, and works the
// apparatus's switches through the simulator's operator channel. The
// simulator is stopped when this object goes.

#include <QProcess>
#include <QString>
#include <QStringList>

class ScSimulatorProcess {
public:
    ScSimulatorProcess() = default;
    ~ScSimulatorProcess();
    ScSimulatorProcess(const ScSimulatorProcess&) = delete;
    ScSimulatorProcess& operator=(const ScSimulatorProcess&) = delete;

    // Starts `program` with `arguments` and waits up to `timeoutMs` for the
    // device path. False (with `error`) when it did not come.
    bool Start(const QString& program, const QStringList& arguments, QString* error = nullptr,
               int timeoutMs = 5000);
    QString DevicePath() const { return devicePath_; }
    bool Running() const { return process_.state() == QProcess::Running; }
    void Stop();

    // Sends one operator line (see OperatorPanel.h) and returns the
    // simulator's answer; empty when none came within `timeoutMs`.
    QString Control(const QString& line, int timeoutMs = 2000);

    // Where the simulator is installed: beside the program.
    static QString ExecutableBeside(const QString& applicationDir);
    // The simulator's options for the apparatus `mode` ("bend", "tensile",
    // "strip", "pullout") with the program's simulator settings, taken as
    // the direct rig takes them: the seed (none set draws one, so each run
    // differs) and the truth file, when one is named.
    static QStringList Arguments(const QString& mode, const QString& seedSetting,
                                 const QString& truthFileSetting);

private:
    QProcess process_;
    QString devicePath_;
};

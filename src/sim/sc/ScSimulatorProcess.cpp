/*
 * Runs the simulator as a child process and talks to it line by line. Start reads the child's
 * first output line as the device path. Control writes one operator line to the child's input and
 * reads one answer line back. Stop asks the child to end and kills it if it lingers. Error output
 * is forwarded to this program's own standard error, so only answers arrive on the read channel.
 * The destructor calls Stop, so no child outlives this object.
 */
#include "sim/sc/ScSimulatorProcess.h"

#include <QDir>
#include <QElapsedTimer>

#include "sim/BendRig.h"

ScSimulatorProcess::~ScSimulatorProcess() {
    Stop();
}

bool ScSimulatorProcess::Start(const QString& program, const QStringList& arguments, QString* error,
                               int timeoutMs) {
    // Every failure records the reason in `error` when a pointer was given, stops the child so no
    // half-started simulator is left running, and returns false, so each early exit is a single
    // statement.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        Stop();
        return false;
    };
    process_.setProgram(program);
    process_.setArguments(arguments);
    // The child's standard error goes straight to ours, so canReadLine and readLine below see only
    // its standard output: the device path, then answers.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QIODevice::ReadWrite);
    if (!process_.waitForStarted(timeoutMs))
        return fail(process_.errorString());
    QElapsedTimer clock;
    clock.start();
    // The timeout is one budget for the whole wait, not per read. With 5000 ms and 3200 ms already
    // spent, the next waitForReadyRead gets 1800 ms, and a partial line keeps the loop going.
    while (!process_.canReadLine()) {
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || !process_.waitForReadyRead(left))
            return fail("the simulated System Controller did not report its device");
    }
    // trimmed drops the line end and any surrounding blanks, so a blank first line counts as no
    // device.
    devicePath_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    if (devicePath_.isEmpty())
        return fail("the simulated System Controller reported no device");
    return true;
}

QString ScSimulatorProcess::Control(const QString& line, int timeoutMs) {
    if (!Running())
        return {};
    // An answer left over from a request that timed out is not this one's.
    while (process_.canReadLine()) process_.readLine();
    process_.write(line.toLocal8Bit() + '\n');
    QElapsedTimer clock;
    clock.start();
    while (!process_.canReadLine()) {
        const int left = timeoutMs - int(clock.elapsed());
        // The same shared budget as in Start; a request with no answer in time returns an empty
        // string and leaves the child running.
        if (left <= 0 || !process_.waitForReadyRead(left))
            return {};
    }
    return QString::fromLocal8Bit(process_.readLine()).trimmed();
}

void ScSimulatorProcess::Stop() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    // terminate asks the child to end; if it has not ended within two seconds, kill forces it, and
    // the second wait collects it.
    if (!process_.waitForFinished(2000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

QStringList ScSimulatorProcess::Arguments(const QString& mode, const QString& seedSetting,
                                          const QString& truthFileSetting) {
    // The seed is always passed, resolved from the setting by BendRigSeed; the truth file only
    // when the trimmed setting is not empty.
    QStringList arguments{"--mode", mode, "--seed", QString::number(BendRigSeed(seedSetting))};
    if (!truthFileSetting.trimmed().isEmpty())
        arguments << "--truth-file" << truthFileSetting.trimmed();
    return arguments;
}

QString ScSimulatorProcess::ExecutableBeside(const QString& applicationDir) {
    // A fixed executable name joined to the given directory; whether it exists is not checked
    // here.
    return QDir(applicationDir).filePath("bivane-sc-sim");
}

/*
 * Runs a Python script from the test support folder, takes the port from the first line it prints,
 * and kills the process on destruction if it is still running.
 */
#include "support/ScriptServerProcess.h"

#ifndef KORVANE_TEST_SUPPORT_DIR
#error "KORVANE_TEST_SUPPORT_DIR must name the folder of the test support files"
#endif

int ScriptServerProcess::Start(const QString& script, const QStringList& arguments) {
    // Errors pass through to the test's own stderr; only standard output is read for the port.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start("python3",
                   QStringList{QStringLiteral(KORVANE_TEST_SUPPORT_DIR "/") + script} + arguments);
    if (!process_.waitForStarted(10000))
        return 0;
    // Waits until a whole line is available or ten seconds pass without new output; if none
    // arrives, the empty read converts to 0.
    while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
    }
    return process_.readLine().trimmed().toInt();
}

ScriptServerProcess::~ScriptServerProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

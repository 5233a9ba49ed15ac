#pragma once
// A test server written as a Python script beside this file: started with
// its arguments, it prints the port it listens on as its first line; it is
// killed when this object goes.

#include <QProcess>
#include <QString>
#include <QStringList>

class ScriptServerProcess {
public:
    ScriptServerProcess() = default;
    ~ScriptServerProcess();
    ScriptServerProcess(const ScriptServerProcess&) = delete;
    ScriptServerProcess& operator=(const ScriptServerProcess&) = delete;

    // Starts `script` (a file name in the test support folder); the port, or
    // 0 when the server did not start.
    int Start(const QString& script, const QStringList& arguments);

private:
    QProcess process_;
};

#pragma once
// The common entry of every program type's executable.

#include "core/ProgramGlobals.h"

struct CommandLine {
    bool simulate = false;  // the simulated apparatus behind the ports
    bool headless = false;  // no windows: messages to standard error
    bool help = false;      // print the options and end
    bool version = false;   // print the program and its version and end
};

CommandLine ParseCommandLine(int argc, char** argv);
// What --help and --version print.
QString UsageText(ProgramKind kind, const QString& executable);
QString VersionText(ProgramKind kind);

int RunProgram(ProgramKind kind, int argc, char** argv);

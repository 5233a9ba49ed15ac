#pragma once
// The common entry of every program type's executable.

#include "program/ProgramGlobals.h"

struct CommandLine {
    bool simulate = false;  // the simulated apparatus behind the ports
    bool headless = false;  // no windows: messages to standard error
    bool help = false;      // print the options and end
    bool version = false;   // print the program and its version and end
    // The simulated apparatus and the program on a clock that jumps over
    // waits: an unattended run takes seconds instead of hours.
    bool virtualTime = false;
    QString script;    // headless: run this automatic-mode script, then end
    QString dataFile;  // the data file to use, opened or created
    QString error;     // what was wrong with the command line
};

CommandLine ParseCommandLine(int argc, char** argv);
// What --help and --version print.
QString UsageText(ProgramKind kind, const QString& executable);
QString VersionText(ProgramKind kind);

int RunProgram(ProgramKind kind, int argc, char** argv);

#pragma once
// The common entry of every program type's executable.

#include "core/ProgramGlobals.h"

struct CommandLine {
    bool simulate = false;  // the simulated apparatus behind the ports
    bool headless = false;  // no windows: messages to standard error
};

CommandLine ParseCommandLine(int argc, char** argv);

int RunProgram(ProgramKind kind, int argc, char** argv);

#pragma once
// The common entry of every program type's executable.

#include "program/ProgramGlobals.h"

// Reads the command line before anything else, answers --help, --version
// and a mistaken command line at once, and otherwise runs the client the
// options choose: the windows, or the headless console.
int RunProgram(ProgramKind kind, int argc, char** argv);

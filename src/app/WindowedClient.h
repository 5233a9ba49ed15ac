#pragma once
// The program with its windows: a QApplication, the Qt dialogs and frmMain.

#include "app/CommandLine.h"

// Runs the program until the person ends it; returns the exit status.
int RunWindowed(ProgramKind kind, const CommandLine& line, int argc, char** argv);

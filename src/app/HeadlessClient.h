#pragma once
// The program without windows, on a QCoreApplication: no widget is made and
// no Qt platform plugin is loaded, so it runs with or without a display.
// Messages go to standard error and every question takes its default
// answer; with a script, automatic mode runs it and the program ends.

#include "app/CommandLine.h"

// Runs the program headless; returns the exit status.
int RunHeadless(ProgramKind kind, const CommandLine& line, int argc, char** argv);

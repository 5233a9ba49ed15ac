#pragma once
// --analyze: the strength analysis of a data file without windows or
// apparatus. The per-group table and the fatigue result go to standard
// output, the PDF report and the JSON of every figure to the files asked
// for; the data file is only read.

#include "app/CommandLine.h"

// Exit status 0 when done, 2 when the file or the options cannot be used
// (a line on standard error says why).
int RunAnalyze(ProgramKind kind, const CommandLine& line, int argc, char** argv);

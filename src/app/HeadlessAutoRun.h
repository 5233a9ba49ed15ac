#pragma once
// Automatic mode without windows: the script of a file runs on the
// apparatus as the set-up window's Run would start it, every question takes
// its default answer, and the run's progress goes to standard output, one
// line a break. The exit status tells how it ended.
//
// The loop and break are on the disk at every break, so a run that is killed
// offers to continue where it was; SIGTERM, SIGINT and SIGHUP stop the run
// and end the program in order.

#include <QString>

#include "program/ProgramGlobals.h"

// Exit statuses of a headless script run.
inline constexpr int kRunCompleted = 0;
inline constexpr int kRunFailedToStart = 2;  // no script, a bad script, no data file
inline constexpr int kRunProblem = 3;        // a break failed too often, or its rows were
                                             // recorded nowhere
inline constexpr int kRunStopped = 4;        // stopped (SIGTERM, SIGINT, SIGHUP) or cancelled

// Why a script cannot run without windows on this program type and
// apparatus; empty when it can. Nobody is there to mount a tension tester's
// fibers, so only its simulated apparatus, which mounts its own, runs one.
QString HeadlessScriptRefusal(ProgramKind kind, bool simulate);

// Runs the script of `scriptPath`, with `dataPath` (when not empty) as the
// data file, opened or created. Start-up has run.
int RunScriptHeadless(const QString& scriptPath, const QString& dataPath);

#pragma once
// Start-up, the one way to end the program, and shut-down.

#include <QString>
#include <functional>

#include "startup/AppWindows.h"
#include "startup/ProgramEnd.h"
#include "program/ProgramGlobals.h"

class InstanceLock;

// Runs start-up in its fixed order. Returns false when the program is not to
// go on (another instance runs); every fatal condition on the way goes
// through EndProgram. `lock` stays claimed for the life of the process.
// `openApparatus` runs once this copy is known to be the only one, before
// anything reaches the apparatus (it sets up the simulated apparatus), so
// a refused second copy opens nothing.
bool Main(ProgramKind kind, AppWindows& windows, InstanceLock& lock,
          const std::function<void()>& openApparatus = {});

// Tells the user that a data file must be chosen; the caller then runs the
// "Open data file" command.
void ShowDataFileRequest();

// The main window's unload handler. Returns false when the user chose to
// keep the program running; otherwise everything is saved and the caller
// ends the process.
bool ShutDown();

#pragma once
// Start-up, the one way to end the program, and shut-down.

#include <QString>

#include "core/AppWindows.h"
#include "core/ProgramEnd.h"
#include "core/ProgramGlobals.h"

class InstanceLock;

// Runs start-up in its fixed order. Returns false when the program is not to
// go on (another instance runs); every fatal condition on the way goes
// through EndProgram. `lock` stays claimed for the life of the process.
bool Main(ProgramKind kind, AppWindows& windows, InstanceLock& lock);

// The main window's unload handler. Returns false when the user chose to
// keep the program running; otherwise everything is saved and the caller
// ends the process.
bool ShutDown();

#pragma once
// Fixing the program type is the first stage of start-up: the type's globals,
// the run settings that start afresh with it, and the "ForceDebug" setting.

#include "program/ProgramGlobals.h"

void FixProgramType(ProgramKind kind);

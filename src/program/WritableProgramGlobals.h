#pragma once
// The program type's globals as start-up sets them up: SetProgramType fills
// them, the command line adds the apparatus chosen, and resetting the program
// state clears them (tests set up a program type the same way). Everything
// else reads them through the read-only `Prog`.

#include "program/ProgramGlobals.h"

ProgramGlobals& WritableProgramGlobals();

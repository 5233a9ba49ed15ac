#pragma once
// Puts every module's program-wide state back to how a fresh process has it.
// Tests call it before each case.

void ResetProgramState();

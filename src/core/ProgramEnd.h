#pragma once
// The one way to end the program from anywhere.

#include <QString>

struct ProgramEndState {
    // The program is ending: windows closed on the way out ask nothing.
    bool Ending = false;
};
extern ProgramEndState ProgramEndGlobals;

// Releases what the shut-down hook holds, shows the message (unless empty or
// in debug mode) and unloads every window. Never returns.
[[noreturn]] void EndProgram(const QString& message, const QString& title);

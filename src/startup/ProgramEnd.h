#pragma once
// The one way to end the program from anywhere.

#include <QString>

struct ProgramEndState {
    // The program is ending: nothing more is asked or told, neither by the
    // windows closed on the way out nor by a second EndProgram.
    bool Ending = false;
};
extern ProgramEndState ProgramEndGlobals;

// Releases what the shut-down hook holds, shows the message (unless empty or
// in debug mode) and unloads every window. Never returns. The program could
// not go on, so the exit status is kEndedStatus: a run without windows must
// not pass for one that succeeded.
inline constexpr int kEndedStatus = 1;
[[noreturn]] void EndProgram(const QString& message, const QString& title);

// The status the process ends with: 0 when the person closed the program,
// kEndedStatus when EndProgram is closing it.
inline int ProgramExitStatus() {
    return ProgramEndGlobals.Ending ? kEndedStatus : 0;
}

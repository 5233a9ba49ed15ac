#pragma once
// Automatic mode's program-wide state.

#include <QString>
#include <cstdint>

struct AutoModeGlobals {
    // Automatic mode or a manual loader action is in progress; clearing it
    // stops the sequence at its next step.
    bool AutoModeRunning = false;
    // Breaks since the last status e-mail of the running sequence.
    int16_t EmailSinceLast = 0;
};

extern AutoModeGlobals AutoMode;

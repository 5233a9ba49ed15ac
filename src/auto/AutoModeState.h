#pragma once
// Automatic mode's program-wide state.

#include <QString>

struct AutoModeGlobals {
    // Automatic mode or a manual loader action is in progress; clearing it
    // stops the sequence at its next step.
    bool AutoModeRunning = false;
};

extern AutoModeGlobals AutoMode;

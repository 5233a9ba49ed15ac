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
    // Failed breaks of the running sequence, shown in the status bar.
    int16_t AutoErrorCount = 0;
    // The break under way will be tried again if it fails: a move that ends
    // unexpectedly is mailed rather than left waiting for a click.
    bool RetryPending = false;
};

extern AutoModeGlobals AutoMode;

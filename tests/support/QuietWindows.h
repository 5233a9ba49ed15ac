#pragma once
// Start-up's windows in a test that shows none of them: every call does
// nothing; a test overrides what it watches.

#include "startup/AppWindows.h"
#include "hw/Motor.h"

class QuietWindows : public AppWindows {
public:
    void ShowSplash() override {}
    void UnloadSplash() override {}
    void LoadMainWindow() override {}
    void ShowMainWindow() override {}
    void ShowPosition() override {}
    void FillMainWindowFields() override {}
    void OpenDataFileCommand() override {}
    // The quiet user zeroes the motor where it is.
    void ShowZeroWindow() override { Motor.ZeroValid = true; }
    void ShowHardwareWindow() override {}
};

#pragma once
// Start-up's windows in a test that shows none of them: every call does
// nothing; a test overrides what it watches.

#include "core/AppWindows.h"

class QuietWindows : public AppWindows {
public:
    void ShowSplash() override {}
    void UnloadSplash() override {}
    void LoadMainWindow() override {}
    void ShowMainWindow() override {}
    void ShowPosition() override {}
    void FillMainWindowFields() override {}
    void OpenDataFileCommand() override {}
    bool ShowZeroWindow() override { return false; }
    void ShowHardwareWindow() override {}
};

#pragma once
// Ends the program: closes every window (the main window's close runs the
// shut-down) and leaves the process.

#include "seams/ProcessControl.h"

class QtProcessControl : public ProcessControl {
public:
    void UnloadAllWindows() override;
    void Exit(int code) override;
};

#pragma once
// How a run without windows ends. There is no main window to close: once
// start-up has loaded the program's main state, ending runs the shut-down
// the main window's close would run, then leaves the process as the
// windows do.

#include "ui/QtProcessControl.h"

class ConsoleProcessControl : public QtProcessControl {
public:
    // From here on, ending the program shuts it down first.
    void MainLoaded() { mainLoaded_ = true; }

    void UnloadAllWindows() override;

private:
    bool mainLoaded_ = false;
};

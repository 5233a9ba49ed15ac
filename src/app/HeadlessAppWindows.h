#pragma once
// Start-up's windows in a run without any: nothing is drawn, and what a
// window would ask the person takes the window's default. The run to zero
// runs by itself, the first printer port is chosen, and a requested export
// writes the whole datasheet to a file.

#include "app/BreakSoundRepeat.h"
#include "data/HeadlessDataFileWindows.h"
#include "startup/AppWindows.h"

class ConsoleProcessControl;

class HeadlessAppWindows : public AppWindows {
public:
    // `process` learns when the main state is loaded: ending the program
    // shuts it down from then on.
    explicit HeadlessAppWindows(ConsoleProcessControl& process) : process_(process) {}
    ~HeadlessAppWindows() override;
    HeadlessAppWindows(const HeadlessAppWindows&) = delete;
    HeadlessAppWindows& operator=(const HeadlessAppWindows&) = delete;

    void ShowSplash() override {}
    void UnloadSplash() override {}
    void LoadMainWindow() override;
    void ShowMainWindow() override {}
    void ShowPosition() override {}
    void FillMainWindowFields() override {}
    void OpenDataFileCommand() override;
    void ShowZeroWindow() override;
    void ShowHardwareWindow() override;

private:
    ConsoleProcessControl& process_;
    HeadlessDataFileWindows dataWindows_;
    BreakSoundRepeat soundRepeat_;
};

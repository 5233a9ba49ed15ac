#pragma once
// Start-up's view of the real windows: the splash window and frmMain.

#include <memory>

#include "startup/AppWindows.h"
#include "data/HeadlessDataFileWindows.h"
#include "ui/frmMain.h"
#include "ui/frmSplash.h"

class QtAppWindows : public AppWindows, public DataFileWindows {
public:
    // `headless`: nobody is there to use a window, so the choices a window
    // would ask for take their default.
    explicit QtAppWindows(QString captionSuffix = QString(), bool headless = false);
    ~QtAppWindows() override;
    void ShowSplash() override;
    void UnloadSplash() override;
    void LoadMainWindow() override;
    void ShowMainWindow() override;
    void ShowPosition() override;
    void FillMainWindowFields() override;
    void OpenDataFileCommand() override;
    void ShowZeroWindow() override;
    void ShowHardwareWindow() override;

    // DataFileWindows, attached when the main window loads.
    void DataFileChanged() override;
    void SpecimenCountChanged() override;
    void ExportRequested() override;

    frmMain* Main() const { return main_; }

private:
    QString captionSuffix_;
    bool headless_ = false;
    std::unique_ptr<frmSplash> splash_;
    frmMain* main_ = nullptr;  // lives until the process ends
    HeadlessDataFileWindows headlessData_;
};

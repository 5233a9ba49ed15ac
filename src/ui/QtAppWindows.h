#pragma once
// Start-up's view of the real windows: the splash window and frmMain.

#include <memory>

#include "data/DataFileWindows.h"
#include "startup/AppWindows.h"
#include "ui/frmMain.h"
#include "ui/frmSplash.h"

class QtAppWindows : public AppWindows, public DataFileWindows {
public:
    // `captionSuffix` follows the program's title in the main window's caption.
    explicit QtAppWindows(QString captionSuffix = QString());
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
    std::unique_ptr<frmSplash> splash_;
    frmMain* main_ = nullptr;  // lives until the process ends
};

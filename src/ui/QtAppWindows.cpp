#include "ui/QtAppWindows.h"

#include "data/DataGlobals.h"
#include "params/Parameters.h"
#include "seams/Services.h"
#include "ui/frmHardware.h"
#include "ui/grdResults.h"

QtAppWindows::QtAppWindows(QString captionSuffix) : captionSuffix_(std::move(captionSuffix)) {}

QtAppWindows::~QtAppWindows() {
    if (Data.Windows == this)
        Data.Windows = nullptr;
}

void QtAppWindows::ShowSplash() {
    splash_ = std::make_unique<frmSplash>();
    splash_->show();
    DoEvents();
}

void QtAppWindows::UnloadSplash() {
    splash_.reset();
}

void QtAppWindows::LoadMainWindow() {
    main_ = new frmMain;
    main_->setAttribute(Qt::WA_DeleteOnClose, false);
    main_->captionSuffix = captionSuffix_;
    Data.Windows = this;
    main_->Load();
}

void QtAppWindows::ShowMainWindow() {
    main_->show();
}

void QtAppWindows::ShowPosition() {
    if (main_)
        main_->ShowPosition();
}

void QtAppWindows::FillMainWindowFields() {
    // The apparatus has been reached (or not) by now.
    main_->EnableMoveCommands();
    main_->SetNoisyCheck(Param.Noisy);
    main_->DisplayDataFileName();
}

void QtAppWindows::OpenDataFileCommand() {
    main_->cmdDataFile_Click();
}

void QtAppWindows::ShowZeroWindow() {
    main_->OpenZeroWindow();
}

void QtAppWindows::ShowHardwareWindow() {
    frmHardware window(main_);
    window.exec();
}

void QtAppWindows::DataFileChanged() {
    if (!main_)
        return;
    // A file just opened may hold wider cells than the stored widths allow.
    main_->grid->FitToLatestRows();
    main_->DisplayDataFileName();
}

// The box must not keep an old number: leaving it would store that number
// again, and the next rows would repeat specimen numbers.
void QtAppWindows::SpecimenCountChanged() {
    if (main_)
        main_->ShowSpecimenCount();
}

void QtAppWindows::ExportRequested() {
    if (main_)
        main_->cmdExport_Click();
}

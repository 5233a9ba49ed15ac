#include "ui/QtAppWindows.h"

#include <QApplication>

#include "core/Services.h"
#include "params/Parameters.h"
#include "ui/frmHardware.h"

QtAppWindows::QtAppWindows(QString captionSuffix) : captionSuffix_(std::move(captionSuffix)) {}

QtAppWindows::~QtAppWindows() = default;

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
    main_->Load();
}

void QtAppWindows::ShowMainWindow() {
    main_->show();
}

void QtAppWindows::ShowPosition() {
    if (main_) main_->ShowPosition();
}

void QtAppWindows::FillMainWindowFields() {
    main_->SetNoisyCheck(Param.Noisy);
    main_->DisplayDataFileName();
}

void QtAppWindows::OpenDataFileCommand() {
    main_->cmdDataFile_Click();
}

bool QtAppWindows::ShowZeroWindow() {
    return false;
}

void QtAppWindows::ShowHardwareWindow() {
    frmHardware window(main_);
    window.exec();
}

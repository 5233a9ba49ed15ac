#include "ui/QtAppWindows.h"

#include <QApplication>

#include "auto/Loader.h"
#include "startup/ApparatusConnection.h"
#include "seams/Services.h"
#include "data/DataGlobals.h"
#include "hw/direct/ParallelPort.h"
#include "motion/Motion.h"
#include "motion/ZeroPosition.h"
#include "params/Parameters.h"
#include "ui/frmHardware.h"
#include "ui/grdResults.h"

QtAppWindows::QtAppWindows(QString captionSuffix, bool headless)
    : captionSuffix_(std::move(captionSuffix)), headless_(headless) {}

QtAppWindows::~QtAppWindows() {
    if (Data.Windows == this)
        Data.Windows = nullptr;
}

namespace {

// The hardware window's default: the first printer port of its list.
void ChooseFirstPrinterPort() {
    for (int n = 1; n <= 10; ++n) {
        if (ParPort.LPTBase[n] == 0)
            continue;
        ChoosePrinterPort(n);
        qInfo("Printer port LPT%d chosen", n);
        return;
    }
}

}  // namespace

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
    // Nobody sees a window of a headless run: moves and the loader run
    // without drawing one, which on virtual time is most of the work.
    if (headless_) {
        Motion.View = nullptr;
        Loader.View = nullptr;
    }
}

void QtAppWindows::ShowMainWindow() {
    if (!headless_)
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
    // Nobody is there to use the window: the run to zero runs by itself,
    // and without a zero start-up ends the program.
    if (headless_) {
        RunToZero();
        return;
    }
    main_->OpenZeroWindow();
}

void QtAppWindows::ShowHardwareWindow() {
    if (headless_) {
        ChooseFirstPrinterPort();
        return;
    }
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
    // Nobody is there to use the export window: the whole datasheet goes to
    // a file, as the window's defaults would send it.
    if (headless_ || !main_)
        headlessData_.ExportRequested();
    else
        main_->cmdExport_Click();
}

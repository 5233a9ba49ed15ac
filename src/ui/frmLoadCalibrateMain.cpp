/*
 * The main load-cell calibration window: a radio button per converter channel, the active
 * channel's calibration and live load, and buttons for zeroing, reading and saving calibration
 * files and starting a new calibration in frmLoadCalibrate. Each button calls a
 * CalibrationCommands function and then RefreshChannels, which redraws the captions and the
 * description from loadADC. tmrDisplayLoad polls the live load every 500 ms while the window is
 * active and is stopped around zeroing and the calibration window. Every way out goes through
 * done, which asks MainWindowMayClose unless the program is already ending.
 */
#include "ui/frmLoadCalibrateMain.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "startup/ProgramEnd.h"
#include "program/ProgramGlobals.h"
#include "loadcell/CalibrationCommands.h"
#include "loadcell/LoadAdc.h"
#include "params/Parameters.h"
#include "ui/frmLoadCalibrate.h"
#include "ui/frmHelp.h"
#include "ui/WhenControllerFree.h"

using namespace CalibrationCommands;

frmLoadCalibrateMain::frmLoadCalibrateMain(QWidget* parent) : QDialog(parent) {
    setObjectName("frmLoadCalibrateMain");
    // Every load-cell tester explains its calibration in the tension
    // tester's manual.
    BorrowHelpFile(this, Prog.AppPath + "/KORTEL.CHM");
    setWindowTitle("Load cell calibration");
    // Modal to the main window only: the simulated apparatus's panel, where
    // the masses are hung, must stay usable during a calibration.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);

    auto* channels = new QGroupBox("A/D converter channel", this);
    auto* channelLayout = new QVBoxLayout(channels);
    auto* group = new QButtonGroup(this);
    // kLoadChannels must not exceed 3, the size of optChannel.
    for (int n = 0; n < kLoadChannels; ++n) {
        optChannel[size_t(n)] = new QRadioButton(channels);
        optChannel[size_t(n)]->setObjectName("optChannel" + QString::number(n));
        group->addButton(optChannel[size_t(n)], n);
        connect(optChannel[size_t(n)], &QRadioButton::clicked, this,
                [this, n] { optChannel_Click(n); });
        channelLayout->addWidget(optChannel[size_t(n)]);
    }
    lblParameters = new QLabel(this);
    lblParameters->setObjectName("lblParameters");
    lblParameters->setWordWrap(true);
    lblLoad = new QLabel(this);
    lblLoad->setObjectName("lblLoad");
    QFont big = lblLoad->font();
    // The live load is shown at 1.6 times the label's default point size.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    lblLoad->setFont(big);

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    cmdForceZero = button("cmdForceZero", "&Zero load cell");
    cmdLoadParameters = button("cmdLoadParameters", "&Read from file...");
    cmdSaveParameters = button("cmdSaveParameters", "&Save to file...");
    cmdStart = button("cmdStart", "&New calibration...");
    cmdDone = button("cmdDone", "&Done");
    connect(cmdForceZero, &QPushButton::clicked, this, &frmLoadCalibrateMain::cmdForceZero_Click);
    connect(cmdLoadParameters, &QPushButton::clicked, this,
            &frmLoadCalibrateMain::cmdLoadParameters_Click);
    connect(cmdSaveParameters, &QPushButton::clicked, this,
            &frmLoadCalibrateMain::cmdSaveParameters_Click);
    connect(cmdStart, &QPushButton::clicked, this, &frmLoadCalibrateMain::cmdStart_Click);
    connect(cmdDone, &QPushButton::clicked, this, &QWidget::close);

    auto* grid = new QGridLayout(this);
    grid->addWidget(channels, 0, 0, 1, 5);
    grid->addWidget(lblParameters, 1, 0, 1, 5);
    grid->addWidget(lblLoad, 2, 0, 1, 5);
    grid->addWidget(cmdForceZero, 3, 0);
    grid->addWidget(cmdLoadParameters, 3, 1);
    grid->addWidget(cmdSaveParameters, 3, 2);
    grid->addWidget(cmdStart, 3, 3);
    grid->addWidget(cmdDone, 3, 4);
    setMinimumWidth(640);

    tmrDisplayLoad = new QTimer(this);
    tmrDisplayLoad->setObjectName("tmrDisplayLoad");
    tmrDisplayLoad->setInterval(500);
    connect(tmrDisplayLoad, &QTimer::timeout, this, &frmLoadCalibrateMain::tmrDisplayLoad_Timer);
    // RefreshChannels needs the controls made above, so it comes last; the timer is started by
    // changeEvent on activation, not here.
    RefreshChannels();
}

frmLoadCalibrateMain::~frmLoadCalibrateMain() = default;

void frmLoadCalibrateMain::RefreshChannels() {
    for (int n = 0; n < kLoadChannels; ++n) optChannel[size_t(n)]->setText(ChannelCaption(n));
    // ActiveChannel indexes optChannel directly.
    optChannel[size_t(loadADC::ActiveChannel())]->setChecked(true);
    lblParameters->setText(loadADC::DescribeCalibration(loadADC::ActiveRecord()));
    // tmrDisplayLoad_Timer writes only non-empty text, so without this an uncalibrated channel
    // would keep the last load shown.
    if (!loadADC::IsCalibrated(loadADC::ActiveRecord()))
        lblLoad->clear();
}

void frmLoadCalibrateMain::optChannel_Click(int channel) {
    SelectChannel(channel);
    RefreshChannels();
}

void frmLoadCalibrateMain::tmrDisplayLoad_Timer() {
    const QString text = LiveLoadText();
    if (!text.isEmpty())
        lblLoad->setText(text);
}

void frmLoadCalibrateMain::cmdForceZero_Click() {
    // While the controller is busy, the click is put off to run again later.
    if (PutOffWhileControllerBusy(this, [this] { cmdForceZero_Click(); }))
        return;
    tmrDisplayLoad->stop();
    ForceZeroCommand();
    RefreshChannels();
    tmrDisplayLoad->start();
}

void frmLoadCalibrateMain::cmdLoadParameters_Click() {
    LoadParametersCommand();
    RefreshChannels();
}

void frmLoadCalibrateMain::cmdSaveParameters_Click() {
    SaveParametersCommand();
}

void frmLoadCalibrateMain::cmdStart_Click() {
    // The window lives in its own block, so it is destroyed, its done having run, before
    // RefreshChannels reads a calibration it may have changed.
    tmrDisplayLoad->stop();
    {
        frmLoadCalibrate window(this);
        window.exec();
    }
    RefreshChannels();
    tmrDisplayLoad->start();
}

void frmLoadCalibrateMain::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            // On each activation the active channel is selected again and the buttons and
            // description are redrawn from loadADC, after any change made by another window.
            optChannel_Click(loadADC::ActiveChannel());
            tmrDisplayLoad->start();
        } else {
            tmrDisplayLoad->stop();
        }
    }
    QDialog::changeEvent(event);
}

void frmLoadCalibrateMain::done(int result) {
    // Ending the program closes every window, this one included: it must
    // not ask on the way out.
    if (!ProgramEndGlobals.Ending) {
        tmrDisplayLoad->stop();
        // StayOpen restarts the timer and returns without QDialog::done, so the window stays.
        // EndTheProgram calls EndProgram and then falls through to close this window as well.
        switch (MainWindowMayClose()) {
            case MainWindowLeave::Close:
                break;
            case MainWindowLeave::StayOpen:
                tmrDisplayLoad->start();
                return;
            case MainWindowLeave::EndTheProgram:
                EndProgram(QString(), "PROGRAM ENDING");
        }
    }
    QDialog::done(result);
}

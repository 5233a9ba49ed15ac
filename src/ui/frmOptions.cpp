/*
 * The options dialog is built as three frames (miscellaneous, load/time records, configuration
 * files) above a Debug and Done button row. Every control writes its parameter in Param as soon as
 * it is clicked or validated. RefreshControls copies the parameters back into the controls and
 * ends in Activate. Activate shows the load/time frame only for load-cell testers and refills the
 * break-sound list for bend and KortelType testers. Activate runs again whenever the window is
 * shown or becomes active, and after every configuration read or reset, so the controls follow
 * parameter changes made elsewhere.
 */
#include "ui/frmOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <initializer_list>

#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "data/DataGlobals.h"
#include "motion/Motion.h"
#include "params/ConfigFile.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "ui/CommandButton.h"
#include "ui/LeaveValidation.h"
#include "ui/frmDebug.h"

namespace {

QCheckBox* MakeCheck(const QString& name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

}  // namespace

// Order matters here: BuildConfigFrame appends its frame through layout(), so it must run after
// the column becomes the dialog's layout and before the button row is added, which places it
// between the load/time frame and the buttons.
frmOptions::frmOptions(QWidget* parent) : QDialog(parent) {
    setObjectName("frmOptions");
    setWindowTitle("Options");
    // Modal to the main window only: the simulated apparatus's panel must
    // stay usable while the debug window, opened from here, watches it.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    auto* column = new QVBoxLayout(this);
    BuildMiscFrame();
    column->addWidget(frmMisc);

    frmLT = new QGroupBox("Load/time records", this);
    frmLT->setObjectName("frmLT");
    auto* lt = new QVBoxLayout(frmLT);
    chkSaveLTData = MakeCheck("chkSaveLTData", "Save load/time &data", frmLT);
    chkSaveLTPlots = MakeCheck("chkSaveLTPlots", "Save load/time p&lots", frmLT);
    lt->addWidget(chkSaveLTData);
    lt->addWidget(chkSaveLTPlots);
    // These connect to clicked, which setChecked never emits, so Activate can set the boxes from
    // the parameters without writing them back.
    connect(chkSaveLTData, &QCheckBox::clicked, this,
            [](bool checked) { Param.SaveLoadTimeData = checked; });
    connect(chkSaveLTPlots, &QCheckBox::clicked, this,
            [](bool checked) { Param.SaveLoadTimePlots = checked; });
    column->addWidget(frmLT);

    BuildConfigFrame();
    // The service window of a System Controller apparatus sits here, where
    // the machine's settings are, out of the way of a test run.
    cmdDebug = MakeCommandButton(this, "cmdDebug", "De&bug window",
                                 "Watch the controller's inputs and the load, work the loader");
    connect(cmdDebug, &QPushButton::clicked, this, &frmOptions::cmdDebug_Click);
    // Only the Prog.Rabbit apparatus gets the debug button; the same flag makes the step-rate box
    // read-only in RefreshControls.
    cmdDebug->setVisible(Prog.Rabbit);
    cmdDone = MakeCommandButton(this, "cmdDone", "&Done");
    connect(cmdDone, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdDebug);
    buttons->addStretch(1);
    buttons->addWidget(cmdDone);
    column->addLayout(buttons);

    // Loading: the clean gap belongs to the bend testers, Label5 to the
    // strip-force and pullout-force testers.
    for (QWidget* w : std::initializer_list<QWidget*>{txtCleanGap, lblGap, lblGapUnit})
        w->setVisible(!Prog.LoadCellType);
    Label5->setVisible(Prog.MavekType || Prog.DraxoType);
    // This must stay last: RefreshControls and Activate reach into every frame's controls, so all
    // of them must exist first.
    RefreshControls();
}

// exec blocks until the debug window closes; the options window stays open behind it.
void frmOptions::cmdDebug_Click() {
    frmDebug window(this);
    window.exec();
}

void frmOptions::BuildMiscFrame() {
    frmMisc = new QGroupBox("Miscellaneous", this);
    frmMisc->setObjectName("frmMisc");
    auto* grid = new QGridLayout(frmMisc);
    int row = 0;

    grid->addWidget(new QLabel("Maximum step rate", frmMisc), row, 0);
    txtMaxStepRate = new QLineEdit(frmMisc);
    txtMaxStepRate->setObjectName("txtMaxStepRate");
    grid->addWidget(txtMaxStepRate, row, 1);
    grid->addWidget(new QLabel("steps/s", frmMisc), row++, 2);
    // The lambda returns profValidate's refused flag unchanged. LimitExptSpeedToStepRate runs
    // after every check, whether the text was refused or not.
    maxStepRateCheck = new LeaveValidation(txtMaxStepRate, [](QString& text) {
        const bool refused = profValidate("MaxStepRate", text);
        LimitExptSpeedToStepRate();
        return refused;
    });
    // Enter runs the same check without leaving the box; the connection lives as long as
    // maxStepRateCheck does.
    connect(txtMaxStepRate, &QLineEdit::returnPressed, maxStepRateCheck,
            [this] { maxStepRateCheck->Validate(); });

    chkReverseSense = MakeCheck("chkReverseSense", "&Reverse motor direction", frmMisc);
    connect(chkReverseSense, &QCheckBox::clicked, this,
            [](bool checked) { Param.ReverseSense = checked; });
    grid->addWidget(chkReverseSense, row++, 0, 1, 3);
    chkNoisy = MakeCheck("chkNoisy", "&Noisy - click when motor steps", frmMisc);
    // The signal is emitted only on a user click, so refreshing the box from Param.Noisy sends
    // nothing.
    connect(chkNoisy, &QCheckBox::clicked, this, [this](bool checked) {
        Param.Noisy = checked;
        Q_EMIT NoisyChanged(checked);
    });
    grid->addWidget(chkNoisy, row++, 0, 1, 3);

    grid->addWidget(new QLabel("Break sound", frmMisc), row, 0);
    cmbWaveList = new QComboBox(frmMisc);
    cmbWaveList->setObjectName("cmbWaveList");
    // activated fires only on the user's choice, not on setCurrentIndex, so filling the list never
    // picks a sound; the index is into sounds_, whose entries RebuildSoundList keeps in step with
    // the combo's items.
    connect(cmbWaveList, &QComboBox::activated, this,
            [this](int index) { ChooseBreakSound(sounds_, index); });
    grid->addWidget(cmbWaveList, row, 1);
    cmdPlay = MakeCommandButton(frmMisc, "cmdPlay", "&Play");
    connect(cmdPlay, &QPushButton::clicked, this, &frmOptions::cmdPlay_Click);
    grid->addWidget(cmdPlay, row++, 2);

    lblGap = new QLabel("Clean gap", frmMisc);
    lblGap->setObjectName("lblGap");
    grid->addWidget(lblGap, row, 0);
    txtCleanGap = new QLineEdit(frmMisc);
    txtCleanGap->setObjectName("txtCleanGap");
    connect(txtCleanGap, &QLineEdit::textEdited, this, &frmOptions::txtCleanGap_Change);
    grid->addWidget(txtCleanGap, row, 1);
    lblGapUnit = new QLabel("µm", frmMisc);
    lblGapUnit->setObjectName("lblGapUnit");
    grid->addWidget(lblGapUnit, row++, 2);

    Label5 = new QLabel("The pull speed can be at most twice the maximum step rate.", frmMisc);
    Label5->setObjectName("Label5");
    Label5->setWordWrap(true);
    grid->addWidget(Label5, row++, 0, 1, 3);
}

void frmOptions::BuildConfigFrame() {
    auto* frame = new QGroupBox("Configuration files", this);
    frame->setObjectName("frmConfig");
    auto* box = new QVBoxLayout(frame);
    lblConfig = new QLabel(
        "Configuration files are used to load program configuartion parameters automatically. "
        "They avoid the need to manually set up various inside the program.",
        frame);
    lblConfig->setObjectName("lblConfig");
    lblConfig->setWordWrap(true);
    box->addWidget(lblConfig);
    auto* row = new QHBoxLayout;
    cmdReadCfg = MakeCommandButton(frame, "cmdReadCfg", "&Read file");
    cmdWriteCfg = MakeCommandButton(frame, "cmdWriteCfg", "&Write all");
    cmdWriteDiffCfg = MakeCommandButton(frame, "cmdWriteDiffCfg", "Write &changed");
    cmdResetCfg = MakeCommandButton(frame, "cmdResetCfg", "Reset to &defaults");
    for (QPushButton* b : {cmdReadCfg, cmdWriteCfg, cmdWriteDiffCfg, cmdResetCfg})
        row->addWidget(b);
    box->addLayout(row);
    connect(cmdReadCfg, &QPushButton::clicked, this, &frmOptions::cmdReadCfg_Click);
    connect(cmdWriteCfg, &QPushButton::clicked, this, &frmOptions::cmdWriteCfg_Click);
    connect(cmdWriteDiffCfg, &QPushButton::clicked, this, &frmOptions::cmdWriteDiffCfg_Click);
    connect(cmdResetCfg, &QPushButton::clicked, this, &frmOptions::cmdResetCfg_Click);
    // layout() here is the column the constructor set on the dialog.
    layout()->addWidget(frame);
}

void frmOptions::RefreshControls() {
    txtMaxStepRate->setText(QString::number(Param.MaxStepRate));
    // The box still shows the rate when disabled; it just cannot be edited.
    txtMaxStepRate->setEnabled(!Prog.Rabbit);
    chkReverseSense->setChecked(Param.ReverseSense);
    chkNoisy->setChecked(Param.Noisy);
    // A file or a reset may have changed the break sound and the load/time
    // choices as well.
    Activate();
}

void frmOptions::Activate() {
    frmLT->setVisible(Prog.LoadCellType);
    // The two boxes are set only when the frame is shown; for other testers they keep whatever
    // they held.
    if (Prog.LoadCellType) {
        chkSaveLTData->setChecked(Param.SaveLoadTimeData);
        chkSaveLTPlots->setChecked(Param.SaveLoadTimePlots);
    }
    // The list is filled only here, so for other testers the combo stays empty.
    if (Prog.IsBendTest || Prog.KortelType)
        RebuildSoundList();
}

// sounds_ is replaced before the combo is refilled, and the blocker keeps clear, addItems and
// setCurrentIndex from emitting signals while the two are briefly out of step.
void frmOptions::RebuildSoundList() {
    sounds_ = BuildSoundChoices();
    const QSignalBlocker quiet(cmbWaveList);
    cmbWaveList->clear();
    cmbWaveList->addItems(sounds_.entries);
    cmbWaveList->setCurrentIndex(sounds_.selected);
}

void frmOptions::cmdPlay_Click() {
    PlayBreakSound();
}

void frmOptions::txtCleanGap_Change() {
    MsgBox("Sorry - this option is not yet implemented", Mb::OkOnly, "FEATURE NOT IMPLEMENTED");
    // Nothing stands behind the box, so it keeps no value.
    const QSignalBlocker quiet(txtCleanGap);
    txtCleanGap->clear();
}

void frmOptions::cmdReadCfg_Click() {
    // Afterwards RefreshControls shows whatever parameters the file changed, including the sound
    // and load/time choices through Activate.
    ReadConfigFile(QString(), Data.DataDirectory);
    RefreshControls();
}

void frmOptions::cmdWriteCfg_Click() {
    // The flag is the only difference between Write all (false) and Write changed (true).
    WriteConfigFile(false, Data.DataDirectory);
}

void frmOptions::cmdWriteDiffCfg_Click() {
    WriteConfigFile(true, Data.DataDirectory);
}

void frmOptions::cmdResetCfg_Click() {
    // The reset changes only parameters, so the controls are refreshed to show the defaults.
    ResetParameters();
    RefreshControls();
}

void frmOptions::changeEvent(QEvent* event) {
    // Returning to this window, for example from the debug window, re-runs Activate so its frames
    // and sound list follow any change made meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Activate();
    QDialog::changeEvent(event);
}

void frmOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Activate runs after the base class so the first show is refreshed even if no activation
    // change arrives.
    Activate();
}

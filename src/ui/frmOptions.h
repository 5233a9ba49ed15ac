#pragma once
// The machine options that are not on the set-up panel: maximum step rate,
// motor direction, step clicks, the break sound, saving load/time data, and
// the configuration-file buttons. Every control writes its parameter at
// once; there is no Cancel.

#include <QDialog>

#include "params/MachineOptions.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class LeaveValidation;

class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(QWidget* parent = nullptr);

    // Shows the parameters' current values in the controls.
    void RefreshControls();
    // What the window does each time it becomes active: the load/time frame
    // and the sound list from the sound folder.
    void Activate();

    void cmdReadCfg_Click();
    void cmdWriteCfg_Click();
    void cmdWriteDiffCfg_Click();
    void cmdResetCfg_Click();
    void cmdPlay_Click();
    void cmdDebug_Click();

    QGroupBox* frmMisc = nullptr;
    QLineEdit* txtMaxStepRate = nullptr;
    QCheckBox* chkReverseSense = nullptr;
    QCheckBox* chkNoisy = nullptr;
    QComboBox* cmbWaveList = nullptr;
    QPushButton* cmdPlay = nullptr;
    QLineEdit* txtCleanGap = nullptr;
    QLabel* lblGap = nullptr;
    QLabel* lblGapUnit = nullptr;
    QLabel* Label5 = nullptr;
    QGroupBox* frmLT = nullptr;
    QCheckBox* chkSaveLTData = nullptr;
    QCheckBox* chkSaveLTPlots = nullptr;
    QLabel* lblConfig = nullptr;
    QPushButton* cmdReadCfg = nullptr;
    QPushButton* cmdWriteCfg = nullptr;
    QPushButton* cmdWriteDiffCfg = nullptr;
    QPushButton* cmdResetCfg = nullptr;
    QPushButton* cmdDebug = nullptr;  // System Controller apparatus only
    QPushButton* cmdDone = nullptr;
    LeaveValidation* maxStepRateCheck = nullptr;

Q_SIGNALS:
    // "Noisy" changed here; the main window shows it in its menu.
    void NoisyChanged(bool noisy);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildMiscFrame();
    void BuildConfigFrame();
    void txtCleanGap_Change();
    void RebuildSoundList();

    SoundChoices sounds_;
};

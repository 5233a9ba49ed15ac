#pragma once
// The load cell's main calibration window: the three converter channels
// with their load ranges, the active channel's calibration and live load,
// zeroing, reading and saving calibration files, and the start of a new
// calibration. It cannot be left while the active channel is uncalibrated,
// except by ending the program.

#include <QDialog>
#include <array>

class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

class frmLoadCalibrateMain : public QDialog {
    Q_OBJECT
public:
    explicit frmLoadCalibrateMain(QWidget* parent = nullptr);
    ~frmLoadCalibrateMain() override;

    void optChannel_Click(int channel);
    void tmrDisplayLoad_Timer();
    void cmdForceZero_Click();
    void cmdLoadParameters_Click();
    void cmdSaveParameters_Click();
    void cmdStart_Click();

    std::array<QRadioButton*, 3> optChannel{};
    QLabel* lblParameters = nullptr;
    QLabel* lblLoad = nullptr;
    QTimer* tmrDisplayLoad = nullptr;
    QPushButton* cmdForceZero = nullptr;
    QPushButton* cmdLoadParameters = nullptr;
    QPushButton* cmdSaveParameters = nullptr;
    QPushButton* cmdStart = nullptr;
    QPushButton* cmdDone = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    // Every way out (Done, the close box, Escape) comes here.
    void done(int result) override;

private:
    // The channel buttons' captions and the active channel's description.
    void RefreshChannels();
};

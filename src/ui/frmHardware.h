#pragma once
// The hardware set-up window: choose the printer port, watch every input line
// live, and drive the outputs by hand (including slow stepping) to check the
// wiring. The toggling and reading are HardwareTester's; this shows them.

#include <QDialog>
#include <array>

#include "hw/HardwareTester.h"

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;

class frmHardware : public QDialog {
    Q_OBJECT
public:
    explicit frmHardware(QWidget* parent = nullptr);
    ~frmHardware() override;

    QLabel* lblFrequency = nullptr;
    QListWidget* listLPTlist = nullptr;
    QLabel* lblOpen = nullptr;
    QLabel* lblClose = nullptr;
    QLabel* lblHalt = nullptr;
    QLabel* lblBreak = nullptr;
    QLabel* lblContact = nullptr;
    QLabel* lblDisable = nullptr;
    QLabel* lblStopButton = nullptr;
    std::array<QLabel*, 4> lblOutputs{};
    std::array<QRadioButton*, 6> optOutputs{};  // 1-5, and 0 for none
    QSlider* Slider1 = nullptr;
    QTimer* tmrIO = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The port number of each list entry.
    int PortOfEntry(int row) const;
    const HardwareTester& Tester() const { return tester_; }

    void cmdOK_Click();
    void cmdCancel_Click();
    void tmrIO_Timer();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void FillPortList();
    QWidget* BuildInputs();
    QWidget* BuildOutputs();
    void optOutputs_Click(int option);
    void listLPTlist_Click();
    void ShowInputs();
    void ShowOutputs();
    void Play(const QString& wave);
    void Finish();

    HardwareTester tester_;
    int16_t lptAtOpening_ = 0;
    bool finished_ = false;
};

#pragma once
// The count-down wait window: shows the seconds left, lets the person add or
// take off time, continue at once or cancel, and closes by itself when the
// time has run out. The caller calls Init, shows it modally (exec) and then
// reads the cancel flag.

#include <QDialog>
#include <array>

#include "hw/ApTimer.h"

class QLabel;
class QPushButton;
class QTimer;

class frmWait : public QDialog {
    Q_OBJECT
public:
    explicit frmWait(QWidget* parent = nullptr);

    void Init(const QString& title, double seconds);

    QLabel* lblTimeLeft;
    QPushButton* ContinueButton;
    QPushButton* CancelButton;
    std::array<QPushButton*, 4> cmdIncrement{};
    QTimer* frmWaitTimer;
    bool cancelFlag = false;

    // What each increment button adds to the remaining time, in seconds.
    static constexpr std::array<int, 4> Increments{10, 60, -10, -60};

protected:
    void done(int code) override;
    void reject() override;

private:
    void Tick();
    void ShowTimeLeft(double remaining);
    void AddSeconds(int seconds);
    void Finish(bool cancelled);

    ApTimerRecord countDown_;
};

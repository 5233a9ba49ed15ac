#pragma once
// The service window of a System Controller apparatus: it watches the
// controller's input byte, lists its input bits as they change, reads raw
// load sums, times a loader turn, runs single loader actions and plots the
// load-time samples of the last load-cell move. Nothing in it is needed for
// a test run.

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class frmDebug : public QDialog {
    Q_OBJECT
public:
    explicit frmDebug(QWidget* parent = nullptr);

    void Timer1_Timer();
    void cmdTest_Click();
    void cmdControls_Click();
    void cmdLoader_Click();
    void cmdInsert_Click();
    void cmdSlacken_Click();
    void cmdDiscard_Click();
    void cmdPlot_Click();

    // Milliseconds between the input polls of a running InPort test, and
    // between the input byte's updates.
    static constexpr int kPollMs = 10;
    static constexpr int kTimer1Ms = 250;

    QPlainTextEdit* txtOutput = nullptr;
    QLineEdit* txtPeriod = nullptr;
    QCheckBox* chkMotor2 = nullptr;
    QLabel* lblInput = nullptr;
    QTimer* Timer1 = nullptr;
    QPushButton* cmdControls = nullptr;
    QPushButton* cmdTest = nullptr;
    QPushButton* cmdLoader = nullptr;
    QPushButton* cmdInsert = nullptr;
    QPushButton* cmdSlacken = nullptr;
    QPushButton* cmdDiscard = nullptr;
    QPushButton* cmdPlot = nullptr;
    QPushButton* cmdDone = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void PollInputs();
    // Runs a loader command with the other loader buttons off, so that no
    // second one drives the loader meanwhile.
    void RunLoaderCommand(const std::function<void()>& command);
    void TimeLoaderTurn();

    QTimer* testTimer_ = nullptr;
    int lastByte_ = -1;  // the byte the bit lines show; -1: none yet
};

#pragma once
// The zero window: establishes position 0 by a run to faceplate contact (or
// to the closed limit on the capstan testers), or takes the position from
// the user, and sets the groove depth. It cannot be left while the position
// is not synchronized, except by ending the program.

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

class zero : public QDialog {
    Q_OBJECT
public:
    explicit zero(QWidget* parent = nullptr);

    void cmdRunToZero_Click();
    void cmdSetPosition_Click();
    void cmdCheck_Click();
    void cmdGrooveDepth_Click();
    void cmdCancel_Click();
    // Opens the groove-depth window (bend testers).
    void cmdMeasureGrooves_Click();

    QLabel* lblRunToContact = nullptr;
    QPushButton* cmdRunToZero = nullptr;
    QPushButton* cmdSetPosition = nullptr;
    QPushButton* cmdCheck = nullptr;
    QPushButton* cmdGrooveDepth = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdMeasureGrooves = nullptr;

    // Told after every command, so that the main window shows the position
    // and the groove depth as they are now.
    std::function<void()> onChanged;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Changed();
};

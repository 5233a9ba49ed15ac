#pragma once
// The moving window: shown while every move runs, with the position, the
// breaks counted and a stop button that keeps the focus. The move itself is
// the Motor module's; this window shows it and forwards the person's stop.

#include <QDialog>
#include <functional>

#include "motion/MovingView.h"

class QCheckBox;
class QLabel;
class QPushButton;

class frmMoving : public QDialog, public MovingView {
    Q_OBJECT
public:
    explicit frmMoving(QWidget* parent = nullptr);

    void Open(const QString& title, bool keyboardLock) override;
    void ShowPosition(int32_t position) override;
    void ShowBreakLabel(const QString& text) override;
    void ShowLoad(const QString& text) override;
    void Close() override;
    // Usable: the main window takes clicks during a move (automatic mode,
    // whose stop button is all that is enabled there); otherwise it waits.
    void SetMainWindowUsable(bool usable);

    // Also told every position shown here (the main window's label).
    std::function<void(int32_t)> onPosition;

    QLabel* lblCaption = nullptr;
    QLabel* lblPosition = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblLoad = nullptr;
    QLabel* lblHint = nullptr;
    QPushButton* cmdStop = nullptr;
    QCheckBox* chkLockKeyboard = nullptr;

    static QString HintText(bool locked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void chkLockKeyboard_Click(bool locked);
    bool HandleKey(QKeyEvent* event);
};

#pragma once
// The non-modal progress window: a bar, two lines of text and a Cancel
// button. The caller's loop keeps running and polls the cancel flag; every
// other window is disabled while it shows.

#include <QDialog>
#include <memory>

#include "ui/OtherWindowsDisabled.h"

class QLabel;
class QProgressBar;
class QPushButton;

class Progress : public QDialog {
    Q_OBJECT
public:
    explicit Progress(QWidget* parent = nullptr);
    ~Progress() override;

    void ShowProgress(const QString& title, const QString& text, int minimum, int maximum);
    void ProgressAppend(const QString& text);
    // Moves the bar (clamped to its range), shows the text, lets events run
    // and returns the cancel flag.
    bool UpdateProgress(int value, const QString& text);
    void ProgressDone();

    QLabel* lblStatus;
    QLabel* lblLabel2;
    QProgressBar* Bar;
    QPushButton* cmdCancel;
    bool cancelFlag = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    std::unique_ptr<OtherWindowsDisabled> othersDisabled_;
};

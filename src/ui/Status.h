#pragma once
// The non-modal status window: a growing text and a Done button. The
// caller's loop keeps running while it shows; every other window is disabled
// meanwhile, so the person can only read it or, when asked, click Done.

#include <QDialog>
#include <memory>

#include "ui/OtherWindowsDisabled.h"

class QEventLoop;
class QLabel;
class QPushButton;

class Status : public QDialog {
    Q_OBJECT
public:
    explicit Status(QWidget* parent = nullptr);
    ~Status() override;

    // `option` has no effect; it is kept for the callers that pass it.
    void ShowStatus(const QString& text, const QString& title, bool option,
                    const QString& doneCaption);
    void AppendStatus(const QString& text);
    void UpdateStatus(const QString& text);
    void StatusDone();
    // Shows cmdDone and waits, with the windows alive, until it is clicked
    // (or the window is closed); then closes the window.
    void WaitForClick();

    QLabel* lblStatus;
    QPushButton* cmdDone;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void DoneClicked();

    std::unique_ptr<OtherWindowsDisabled> othersDisabled_;
    QEventLoop* waiting_ = nullptr;
};

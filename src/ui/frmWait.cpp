/*
 * Runs a count-down dialog. Init starts an ApTimer deadline and a 100 ms timer. Each Tick either
 * closes the dialog as Continue once the time is gone or updates the label, and the buttons move
 * the deadline or close at once. Every way of closing passes through done, which stops the timer.
 * reject sets cancelFlag, so Escape and the close box count as Cancel.
 */
#include "ui/frmWait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

frmWait::frmWait(QWidget* parent) : QDialog(parent) {
    setModal(true);
    lblTimeLeft = new QLabel(this);
    lblTimeLeft->setObjectName("lblTimeLeft");
    lblTimeLeft->setAlignment(Qt::AlignCenter);
    lblTimeLeft->setMinimumWidth(240);

    auto* increments = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        const int seconds = Increments[i];
        // Positive increments get a plus sign, so the buttons read +10, +60, -10 and -60.
        cmdIncrement[i] = new QPushButton(
            (seconds > 0 ? QStringLiteral("+") : QString()) + QString::number(seconds), this);
        cmdIncrement[i]->setObjectName(QStringLiteral("cmdIncrement%1").arg(i));
        // These are not auto-default, so Enter still presses Continue, the default button.
        cmdIncrement[i]->setAutoDefault(false);
        connect(cmdIncrement[i], &QPushButton::clicked, this,
                [this, seconds] { AddSeconds(seconds); });
        increments->addWidget(cmdIncrement[i]);
    }

    ContinueButton = new QPushButton(QStringLiteral("C&ontinue"), this);
    ContinueButton->setObjectName("ContinueButton");
    ContinueButton->setDefault(true);
    connect(ContinueButton, &QPushButton::clicked, this, [this] { Finish(false); });
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setObjectName("CancelButton");
    CancelButton->setAutoDefault(false);
    connect(CancelButton, &QPushButton::clicked, this, [this] { Finish(true); });
    auto* closing = new QHBoxLayout;
    closing->addStretch(1);
    closing->addWidget(ContinueButton);
    closing->addWidget(CancelButton);
    closing->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTimeLeft);
    layout->addLayout(increments);
    layout->addLayout(closing);

    frmWaitTimer = new QTimer(this);
    frmWaitTimer->setObjectName("frmWaitTimer");
    frmWaitTimer->setInterval(100);
    connect(frmWaitTimer, &QTimer::timeout, this, &frmWait::Tick);
}

void frmWait::Init(const QString& title, double seconds) {
    setWindowTitle(title);
    // cancelFlag is reset first, so a reused dialog does not keep an earlier Cancel.
    cancelFlag = false;
    ApTimer::Start(countDown_, float(seconds));
    ShowTimeLeft(seconds);
    frmWaitTimer->start();
}

void frmWait::Tick() {
    const double remaining = ApTimer::Remaining(countDown_);
    if (remaining <= 0) {
        Finish(false);
        return;
    }
    ShowTimeLeft(remaining);
}

void frmWait::ShowTimeLeft(double remaining) {
    // Whole seconds, rounded up, so the label reads 0 only when the time is up.
    const double shown = std::max(0.0, std::ceil(remaining));
    lblTimeLeft->setText(QStringLiteral("Waiting for %1 seconds").arg(shown, 0, 'f', 0));
}

void frmWait::AddSeconds(int seconds) {
    // Moves the deadline by the seconds times ApTimer::Frequency(). Taking off more than is left
    // is allowed: with 30 s to go, -60 puts the deadline in the past and the next Tick closes the
    // dialog as Continue.
    countDown_.deadline += int64_t(seconds) * ApTimer::Frequency();
}

void frmWait::Finish(bool cancelled) {
    cancelFlag = cancelled;
    if (cancelled)
        reject();
    else
        accept();
}

void frmWait::reject() {
    // Escape or the window's close box stop the wait like Cancel.
    cancelFlag = true;
    QDialog::reject();
}

void frmWait::done(int code) {
    // Every close ends here, whether by Continue, Cancel, Escape or the time running out, so the
    // timer stops with the dialog.
    frmWaitTimer->stop();
    QDialog::done(code);
}

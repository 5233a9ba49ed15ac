/*
 * Runs the non-modal progress window that a caller's own loop drives. ShowProgress resets the
 * cancel flag, sets the texts and bar range, and disables the other windows once. Each
 * UpdateProgress clamps and moves the bar, replaces the status text, lets events run and returns
 * the flag. Cancel, closing the window and Escape only raise the flag; the window stays up until
 * ProgressDone hides it and gives the other windows back.
 */
#include "ui/Progress.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "seams/Services.h"
#include "ui/LineBreaks.h"

Progress::Progress(QWidget* parent) : QDialog(parent) {
    setModal(false);
    lblLabel2 = new QLabel(this);
    lblLabel2->setObjectName("lblLabel2");
    lblLabel2->setTextFormat(Qt::PlainText);
    lblLabel2->setWordWrap(true);
    lblLabel2->setMinimumWidth(360);
    Bar = new QProgressBar(this);
    Bar->setObjectName("Bar");
    lblStatus = new QLabel(this);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setWordWrap(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName("cmdCancel");
    // Without this, Enter pressed in the dialog would trigger Cancel as its default button.
    cmdCancel->setAutoDefault(false);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cancelFlag = true; });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblLabel2);
    layout->addWidget(Bar);
    layout->addWidget(lblStatus, 1);
    layout->addWidget(cmdCancel, 0, Qt::AlignHCenter);
}

Progress::~Progress() = default;

void Progress::ShowProgress(const QString& title, const QString& text, int minimum, int maximum) {
    cancelFlag = false;
    setWindowTitle(title);
    lblLabel2->setText(WithLineBreaks(text));
    lblStatus->clear();
    // A maximum below minimum collapses the range: ShowProgress(t, s, 10, 5) gives a range of 10
    // to 10.
    Bar->setRange(minimum, std::max(minimum, maximum));
    Bar->setValue(minimum);
    // Kept from an earlier ShowProgress with no ProgressDone between, so a second guard never
    // records windows the first already disabled as their own state.
    if (!othersDisabled_)
        othersDisabled_ = std::make_unique<OtherWindowsDisabled>(this);
    show();
    raise();
    activateWindow();
}

void Progress::ProgressAppend(const QString& text) {
    // Appends to the status text, where UpdateProgress replaces it.
    lblStatus->setText(lblStatus->text() + WithLineBreaks(text));
}

bool Progress::UpdateProgress(int value, const QString& text) {
    // With a range of 0 to 100, a value of 150 shows as 100.
    Bar->setValue(std::clamp(value, Bar->minimum(), Bar->maximum()));
    lblStatus->setText(WithLineBreaks(text));
    // Without this, a Cancel click during a busy loop would never be handled and the flag would
    // stay false.
    DoEvents();
    return cancelFlag;
}

void Progress::ProgressDone() {
    hide();
    // Destroying the guard restores the other windows' enabled states.
    othersDisabled_.reset();
}

void Progress::closeEvent(QCloseEvent* event) {
    // Closing the window asks the caller to stop, like Cancel; the caller
    // then takes it down with ProgressDone.
    event->ignore();
    cancelFlag = true;
}

// QDialog's reject, reached by Escape, would hide the window; here it only asks the caller to
// stop.
void Progress::reject() {
    cancelFlag = true;
}

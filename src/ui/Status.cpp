#include "ui/Status.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "seams/Services.h"
#include "ui/LineBreaks.h"

Status::Status(QWidget* parent) : QDialog(parent) {
    setModal(false);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setWordWrap(true);
    lblStatus->setMinimumWidth(360);
    lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmdDone = new QPushButton(this);
    cmdDone->setObjectName("cmdDone");
    cmdDone->setAutoDefault(false);
    cmdDone->hide();
    connect(cmdDone, &QPushButton::clicked, this, &Status::DoneClicked);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus, 1);
    layout->addWidget(cmdDone, 0, Qt::AlignHCenter);
}

Status::~Status() = default;

void Status::ShowStatus(const QString& text, const QString& title, bool option,
                        const QString& doneCaption) {
    (void)option;
    setWindowTitle(title);
    lblStatus->setText(WithLineBreaks(text));
    cmdDone->setText(doneCaption.isEmpty() ? QStringLiteral("OK") : doneCaption);
    cmdDone->hide();
    if (!othersDisabled_)
        othersDisabled_ = std::make_unique<OtherWindowsDisabled>(this);
    show();
    raise();
    activateWindow();
}

void Status::AppendStatus(const QString& text) {
    lblStatus->setText(lblStatus->text() + WithLineBreaks(text));
    DoEvents();
}

void Status::UpdateStatus(const QString& text) {
    lblStatus->setText(WithLineBreaks(text));
    DoEvents();
}

void Status::StatusDone() {
    if (waiting_)
        waiting_->quit();
    hide();
    othersDisabled_.reset();
}

void Status::WaitForClick() {
    // Nothing to wait for when the window is not up: nobody could click.
    if (!isVisible())
        return;
    cmdDone->show();
    cmdDone->setFocus();
    QEventLoop loop;
    waiting_ = &loop;
    loop.exec();
    waiting_ = nullptr;
    StatusDone();
}

void Status::DoneClicked() {
    if (waiting_)
        waiting_->quit();
    else
        StatusDone();
}

void Status::closeEvent(QCloseEvent* event) {
    // While the caller's loop still runs, the window stays until the caller
    // closes it; once Done is offered, closing the window counts as Done.
    event->ignore();
    if (waiting_)
        waiting_->quit();
}

void Status::reject() {
    // Escape must not hide the window behind the caller's back.
}

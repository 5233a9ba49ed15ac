#include "ui/LeaveValidation.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

LeaveValidation::LeaveValidation(QLineEdit* box, Check rejects)
    : QObject(box), box_(box), rejects_(std::move(rejects)) {
    box->installEventFilter(this);
}

bool LeaveValidation::Validate() {
    if (checking_)
        return !refused_;
    checking_ = true;
    QString text = box_->text();
    refused_ = rejects_(text);
    if (text != box_->text())
        box_->setText(text);
    checking_ = false;
    if (refused_) {
        // Queued: the focus change that led here is still being delivered.
        QTimer::singleShot(0, box_, [box = box_] {
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
        });
    }
    return !refused_;
}

bool LeaveValidation::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a menu is not leaving the
        // field, nor is the window closing or going away.
        const bool leaving =
            reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (leaving && box_->isVisible())
            Validate();
    }
    return QObject::eventFilter(watched, event);
}

#include "ui/frmMoving.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "motion/Motion.h"

frmMoving::frmMoving(QWidget* parent) : QDialog(parent) {
    setObjectName("frmMoving");
    setWindowTitle("Moving");
    // The rest of the program waits while the motor moves; the simulated
    // apparatus's panel, a window of its own, stays usable so that its
    // switches and faults can be worked during a move.
    SetMainWindowUsable(false);

    lblCaption = new QLabel(this);
    lblCaption->setObjectName("lblCaption");
    QFont bold = lblCaption->font();
    bold.setBold(true);
    lblCaption->setFont(bold);
    lblCaption->setAlignment(Qt::AlignCenter);
    lblPosition = new QLabel(this);
    lblPosition->setObjectName("lblPosition");
    lblPosition->setAlignment(Qt::AlignCenter);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setAlignment(Qt::AlignCenter);
    // A static test's status is two lines: the room is there from the start,
    // so the line that comes during the move moves nothing below it.
    lblStatus->setMinimumHeight(2 * lblStatus->fontMetrics().lineSpacing());
    // The load line belongs to the load-cell types' moves; hidden otherwise.
    lblLoad = new QLabel(this);
    lblLoad->setObjectName("lblLoad");
    lblLoad->setVisible(false);

    cmdStop = new QPushButton("&Stop", this);
    cmdStop->setObjectName("cmdStop");
    cmdStop->setDefault(true);
    cmdStop->setMinimumHeight(48);
    connect(cmdStop, &QPushButton::clicked, this, [] { StopRequest(); });
    chkLockKeyboard = new QCheckBox("Lock keyboard", this);
    chkLockKeyboard->setObjectName("chkLockKeyboard");
    connect(chkLockKeyboard, &QCheckBox::clicked, this, &frmMoving::chkLockKeyboard_Click);
    lblHint = new QLabel(HintText(false), this);
    lblHint->setObjectName("lblHint");
    lblHint->setWordWrap(true);

    for (QWidget* w : {static_cast<QWidget*>(cmdStop), static_cast<QWidget*>(chkLockKeyboard)})
        w->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblCaption);
    layout->addWidget(lblPosition);
    layout->addWidget(lblStatus);
    layout->addWidget(lblLoad);
    layout->addWidget(cmdStop);
    layout->addWidget(chkLockKeyboard);
    layout->addWidget(lblHint);
    setMinimumWidth(320);
}

QString frmMoving::HintText(bool locked) {
    return locked ? QStringLiteral("Press the enter key or click the button to stop the motor.")
                  : QStringLiteral("Press any key or click the button to stop the motor.");
}

void frmMoving::Open(const QString& title, bool keyboardLock) {
    lblCaption->setText(title);
    lblPosition->clear();
    lblStatus->clear();
    chkLockKeyboard->setChecked(keyboardLock);
    lblHint->setText(HintText(keyboardLock));
    show();
    raise();
    activateWindow();
    cmdStop->setFocus();
}

void frmMoving::ShowPosition(int32_t position) {
    lblPosition->setText(QString::number(position));
    if (onPosition)
        onPosition(position);
}

void frmMoving::ShowBreakLabel(const QString& text) {
    // The label's line breaks are CR; Qt breaks lines at LF.
    lblStatus->setText(QString(text).replace('\r', '\n'));
}

void frmMoving::ShowLoad(const QString& text) {
    lblLoad->setText(text);
    lblLoad->setVisible(!text.isEmpty());
}

void frmMoving::Close() {
    hide();
    lblPosition->clear();
}

void frmMoving::SetMainWindowUsable(bool usable) {
    const Qt::WindowModality modality = usable          ? Qt::NonModal
                                        : parentWidget() ? Qt::WindowModal
                                                         : Qt::ApplicationModal;
    if (windowModality() == modality)
        return;
    // A shown window takes a new modality only when shown again.
    const bool shown = isVisible();
    if (shown)
        hide();
    setWindowModality(modality);
    if (shown) {
        show();
        cmdStop->setFocus();
    }
}

void frmMoving::chkLockKeyboard_Click(bool locked) {
    Motion.KeyboardLock = locked;
    lblHint->setText(HintText(locked));
    cmdStop->setFocus();
}

// Unlocked, every key stops the motor (and without the apparatus wired, C, B
// and L stand in for its lines); locked, only Enter on the stop button does.
bool frmMoving::HandleKey(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (Motion.KeyboardLock) {
        if (enter)
            StopRequest();
        return true;
    }
    const QString text = event->text();
    MovingWindowKey(text.isEmpty() ? QChar() : text.front());
    return true;
}

bool frmMoving::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress)
        return HandleKey(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

void frmMoving::keyPressEvent(QKeyEvent* event) {
    HandleKey(event);
}

// The window stays up until the move ends; closing it asks for a stop.
void frmMoving::closeEvent(QCloseEvent* event) {
    event->ignore();
    StopRequest();
}

void frmMoving::reject() {
    if (!Motion.KeyboardLock)
        StopRequest();
}

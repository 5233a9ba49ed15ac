/*
 * Fills and runs the program's modal message box: Setup sets the message, icon and up to four
 * buttons, lays them out in a row or a stack, caps the message height to the screen and picks the
 * default button; Go then runs exec and returns the number that ButtonClicked stores. The four
 * buttons and their description labels are made once in the constructor and reused on every Setup,
 * which removes and re-adds them to the grid each time. Letter keys click the matching caption,
 * and reject does nothing, so the box closes only through its buttons.
 */
#include "ui/MyMsgBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "ui/LineBreaks.h"

namespace {

// Zero means no icon; any other value outside the four named icons is rejected by SetIcon.
bool IsValidIcon(int icon) {
    return icon == 0 || icon == Mb::Critical || icon == Mb::Question || icon == Mb::Exclamation ||
           icon == Mb::Information;
}

}  // namespace

MyMsgBox::MyMsgBox(QWidget* parent) : QDialog(parent) {
    // No close box: the answer is always one of the caller's buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName("lblMessage");
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setWordWrap(true);
    lblMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    picIcon = new QLabel(this);
    picIcon->setObjectName("picIcon");
    picIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    messageArea = new QScrollArea(this);
    messageArea->setObjectName("messageArea");
    messageArea->setFrameShape(QFrame::NoFrame);
    messageArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The label keeps its own fixed size inside the area, so a taller message scrolls instead of
    // being squeezed.
    messageArea->setWidgetResizable(false);
    messageArea->setWidget(lblMessage);

    auto* top = new QHBoxLayout;
    top->addWidget(picIcon, 0, Qt::AlignTop);
    top->addWidget(messageArea, 1, Qt::AlignLeft | Qt::AlignTop);

    buttonArea_ = new QGridLayout;
    buttonArea_->setHorizontalSpacing(ButtonGap);
    buttonArea_->setVerticalSpacing(ButtonGap);
    for (int i = 0; i < 4; ++i) {
        cmdButton[i] = new QPushButton(this);
        cmdButton[i]->setObjectName(QStringLiteral("cmdButton%1").arg(i));
        // A focused auto-default button would take over as default; with this off, the default
        // stays the one Setup picked.
        cmdButton[i]->setAutoDefault(false);
        connect(cmdButton[i], &QPushButton::clicked, this, [this, i] { ButtonClicked(i); });
        lblButtonInfo[i] = new QLabel(this);
        lblButtonInfo[i]->setObjectName(QStringLiteral("lblButtonInfo%1").arg(i));
        lblButtonInfo[i]->setTextFormat(Qt::PlainText);
        lblButtonInfo[i]->setWordWrap(true);
        lblButtonInfo[i]->hide();
    }

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addSpacing(ButtonGap);
    outer->addLayout(buttonArea_);
    // The dialog is held at its size hint, so it shrinks or grows with each Setup.
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

QChar MyMsgBox::AccessKey(const QString& caption) {
    // The loop stops one short of the end, so a trailing "&" yields nothing; e.g. "Save && E&xit"
    // skips the "&&" pair and returns 'x'.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] != QLatin1Char('&'))
            return caption[i + 1].toLower();
        ++i;  // "&&" is a literal ampersand
    }
    return QChar();
}

int MyMsgBox::ButtonCount(const std::array<QString, 4>& captions) {
    // Caption 0 is never checked, so at least one button is counted; e.g. {"Yes", "", "No", ""}
    // counts 1 and "No" is not laid out.
    if (captions[1].isEmpty())
        return 1;
    if (captions[2].isEmpty())
        return 2;
    if (captions[3].isEmpty())
        return 3;
    return 4;
}

void MyMsgBox::Setup(const MyMsgBoxRequest& request) {
    // Reset so the result reflects only a button clicked after this Setup.
    result = 0;
    setWindowTitle(request.title.isEmpty() ? Prog.ApplicationTitle : request.title);

    const double factor = request.widthFactor > 0 ? request.widthFactor : 1.0;
    // A factor of zero or less means 1.0; 1.5 gives 360 * 1.5 + 0.5 = 540.5, truncated to 540
    // pixels.
    SetMessage(request.message, qMax(1, int(MessageWidth * factor + 0.5)));
    SetIcon(request.icon);

    const int count = ButtonCount(request.buttons);
    int shown = 0;
    for (int i = 0; i < 4; ++i) {
        cmdButton[i]->setText(request.buttons[i]);
        lblButtonInfo[i]->setText(WithLineBreaks(request.descriptions[i]));
        // An empty caption inside the counted range hides its button but keeps its place in the
        // row.
        const bool visible = i < count && !request.buttons[i].isEmpty();
        cmdButton[i]->setVisible(visible);
        lblButtonInfo[i]->setVisible(visible && request.vertical);
        shown += visible ? 1 : 0;
    }
    // A box with no caption at all could never be answered.
    if (shown == 0) {
        cmdButton[0]->setText(QStringLiteral("OK"));
        cmdButton[0]->setVisible(true);
    }
    for (int i = 0; i < 4; ++i) {
        // Each Setup re-adds every widget, so they are taken out first to avoid piling up in the
        // grid.
        buttonArea_->removeWidget(cmdButton[i]);
        buttonArea_->removeWidget(lblButtonInfo[i]);
    }
    if (request.vertical)
        LayOutStacked();
    else
        LayOutRow(count, request.layoutFlag);

    CapMessageHeight();

    // The request counts buttons from 1; out of range or hidden falls back to the first button.
    int focus = request.defaultButton - 1;
    if (focus < 0 || focus > 3 || !cmdButton[focus]->isVisibleTo(this))
        focus = 0;
    for (int i = 0; i < 4; ++i) cmdButton[i]->setDefault(i == focus);
    cmdButton[focus]->setFocus();
}

QString MyMsgBox::BreakableWords(const QString& text, const QFontMetrics& metrics, int width) {
    static const QChar breakHere(0x200B);  // zero width space
    QString out;
    out.reserve(text.size());
    QString word;
    auto flushWord = [&] {
        // A word that fits the width is copied whole; only an over-wide one gets break points.
        if (metrics.horizontalAdvance(word) <= width) {
            out += word;
        } else {
            for (qsizetype i = 0; i < word.size(); ++i) {
                out += word[i];
                // Never between the halves of a surrogate pair.
                if (i + 1 < word.size() && !word[i].isHighSurrogate())
                    out += breakHere;
            }
        }
        word.clear();
    };
    for (const QChar c : text) {
        if (c.isSpace()) {
            flushWord();
            out += c;
        } else {
            word += c;
        }
    }
    // Flushes the last word, which has no following space to trigger it.
    flushWord();
    return out;
}

void MyMsgBox::SetMessage(const QString& message, int width) {
    lblMessage->setFixedWidth(width);
    lblMessage->setText(BreakableWords(WithLineBreaks(message), lblMessage->fontMetrics(), width));
    const int height = lblMessage->heightForWidth(width);
    // heightForWidth may return zero or less, and then the size hint is used instead.
    lblMessage->setFixedHeight(height > 0 ? height : lblMessage->sizeHint().height());
}

// The message area shows the whole message unless that would make the box
// taller than the screen; then it scrolls.
void MyMsgBox::CapMessageHeight() {
    const QScreen* screen =
        parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // Without any screen, 600 pixels are assumed.
    const int available = screen ? screen->availableGeometry().height() : 600;
    const QMargins margins = layout()->contentsMargins();
    const int rest = margins.top() + margins.bottom() + ButtonGap + layout()->spacing() * 2 +
                     buttonArea_->sizeHint().height() + FrameAllowance;
    // Everything but the message is subtracted from the screen height, and the message keeps room
    // for at least three lines; e.g. 800 available with 200 for the rest gives a cap of 600.
    const int cap = qMax(3 * lblMessage->fontMetrics().lineSpacing(), available - rest);
    const int height = lblMessage->height();
    const bool scrolls = height > cap;
    // A scrolling message widens the area by the scroll bar, so the label's text is not covered.
    const int scrollBar = scrolls ? messageArea->verticalScrollBar()->sizeHint().width() : 0;
    messageArea->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn
                                                    : Qt::ScrollBarAlwaysOff);
    messageArea->setFixedSize(lblMessage->width() + scrollBar, qMin(height, cap));
    // What the style adds around the message may be more than reckoned.
    const int excess = sizeHint().height() + FrameAllowance - available;
    // Only a scrolling box is shrunk again, by the excess, never below three lines.
    if (scrolls && excess > 0)
        messageArea->setFixedHeight(
            qMax(3 * lblMessage->fontMetrics().lineSpacing(), cap - excess));
}

int MyMsgBox::FittedButtonWidth(int index) const {
    // The standard width, or wider when the caption's size hint needs more.
    return qMax(ButtonWidth, cmdButton[index]->sizeHint().width());
}

int MyMsgBox::Go(const MyMsgBoxRequest& request) {
    Setup(request);
    exec();
    return result;
}

void MyMsgBox::SetIcon(int icon) {
    if (!IsValidIcon(icon)) {
        ::MsgBox(QStringLiteral("Invalid Icons bit in MyMsgBox.Go: %1 (remnant %2)")
                     .arg(icon)
                     .arg(icon & Mb::IconMask),
                 Mb::Information, QString());
        // After the report, the box goes on with no icon.
        icon = 0;
    }
    // Only the exclamation icon makes the box beep, in showEvent.
    beepOnOpen_ = icon == Mb::Exclamation;
    QStyle::StandardPixmap which = QStyle::SP_MessageBoxInformation;
    switch (icon) {
        case Mb::Critical:
            which = QStyle::SP_MessageBoxCritical;
            break;
        case Mb::Question:
            which = QStyle::SP_MessageBoxQuestion;
            break;
        case Mb::Exclamation:
            which = QStyle::SP_MessageBoxWarning;
            break;
        default:
            break;
    }
    if (icon == 0) {
        picIcon->clear();
        picIcon->hide();
        return;
    }
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    picIcon->setPixmap(style()->standardIcon(which, nullptr, this).pixmap(size, size));
    picIcon->show();
}

void MyMsgBox::LayOutRow(int count, bool fitCaptions) {
    // The row is centred under the message. A button has the standard width
    // unless its caption needs more (a cut caption could lose its access
    // key); a True layout flag lets the buttons grow further with the box.
    buttonArea_->setColumnStretch(0, 1);
    for (int i = 0; i < 4; ++i) {
        buttonArea_->addWidget(cmdButton[i], 0, i + 1);
        if (fitCaptions) {
            cmdButton[i]->setMinimumWidth(FittedButtonWidth(i));
            cmdButton[i]->setMaximumWidth(QWIDGETSIZE_MAX);
        } else {
            cmdButton[i]->setFixedWidth(FittedButtonWidth(i));
        }
    }
    buttonArea_->setColumnStretch(count + 1, 1);
}

void MyMsgBox::LayOutStacked() {
    // One column of equal buttons, as wide as the longest caption needs.
    int width = ButtonWidth;
    // Only visible buttons set the shared width, so a long hidden caption does not widen the
    // column.
    for (int i = 0; i < 4; ++i)
        if (cmdButton[i]->isVisibleTo(this))
            width = qMax(width, FittedButtonWidth(i));
    for (int i = 0; i < 4; ++i) {
        buttonArea_->addWidget(cmdButton[i], i, 0, Qt::AlignTop);
        buttonArea_->addWidget(lblButtonInfo[i], i, 1);
        cmdButton[i]->setFixedWidth(width);
    }
    // The description column takes all spare width, keeping the buttons narrow.
    buttonArea_->setColumnStretch(1, 1);
}

void MyMsgBox::ButtonClicked(int index) {
    // The result is 1-based, so 0 means no button was clicked.
    result = index + 1;
    accept();
}

void MyMsgBox::keyPressEvent(QKeyEvent* event) {
    // Shift is ignored so a capital letter still matches; any other modifier but Alt goes to the
    // default handling.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::ShiftModifier;
    const QString text = event->text();
    if ((mods == Qt::NoModifier || mods == Qt::AltModifier) && text.size() == 1 &&
        text[0].isLetterOrNumber()) {
        const QChar key = text[0].toLower();
        for (QPushButton* button : cmdButton) {
            // The first visible button whose marked letter matches is clicked; a caption without
            // "&" never matches.
            if (button->isVisible() && AccessKey(button->text()) == key) {
                button->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

void MyMsgBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The sound service may be absent, and then the box opens silently.
    if (beepOnOpen_ && Svc().sound)
        Svc().sound->Beep();
}

// Being empty, every close path that goes through reject leaves the box open.
void MyMsgBox::reject() {
    // Escape has no meaning here: every way out is one of the named buttons.
}

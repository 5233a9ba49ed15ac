#include "ui/QtDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtMath>
#include <memory>
#include <utility>
#include <vector>

#include "program/ProgramGlobals.h"
#include "ui/LineBreaks.h"
#include "ui/MyMsgBox.h"
#include "ui/Progress.h"
#include "ui/Status.h"
#include "ui/frmShowLongString.h"
#include "ui/frmWait.h"

namespace {

using ButtonSet = std::vector<std::pair<QMessageBox::StandardButton, int>>;

ButtonSet ButtonsOf(int style) {
    switch (style & Mb::ButtonsMask) {
        case Mb::OkCancel:
            return {{QMessageBox::Ok, Mb::Ok}, {QMessageBox::Cancel, Mb::Cancel}};
        case Mb::AbortRetryIgnore:
            return {{QMessageBox::Abort, Mb::Abort},
                    {QMessageBox::Retry, Mb::Retry},
                    {QMessageBox::Ignore, Mb::Ignore}};
        case Mb::YesNoCancel:
            return {{QMessageBox::Yes, Mb::Yes},
                    {QMessageBox::No, Mb::No},
                    {QMessageBox::Cancel, Mb::Cancel}};
        case Mb::YesNo:
            return {{QMessageBox::Yes, Mb::Yes}, {QMessageBox::No, Mb::No}};
        case Mb::RetryCancel:
            return {{QMessageBox::Retry, Mb::Retry}, {QMessageBox::Cancel, Mb::Cancel}};
        default:
            return {{QMessageBox::Ok, Mb::Ok}};
    }
}

QMessageBox::Icon IconOf(int style) {
    switch (style & Mb::IconMask) {
        case Mb::Critical:
            return QMessageBox::Critical;
        case Mb::Question:
            return QMessageBox::Question;
        case Mb::Exclamation:
            return QMessageBox::Warning;
        case Mb::Information:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

int DefaultIndexOf(int style, int buttonCount) {
    int index = 0;
    if (style & Mb::DefaultButton3)
        index = 2;
    else if (style & Mb::DefaultButton2)
        index = 1;
    return std::min(index, buttonCount - 1);
}

// The answer of a box closed without a button: what Escape would mean.
int ClosedAnswer(const ButtonSet& buttons) {
    for (const auto& [button, answer] : buttons)
        if (answer == Mb::Cancel)
            return answer;
    for (const auto& [button, answer] : buttons)
        if (answer == Mb::No)
            return answer;
    return buttons.back().second;
}

// The platform box grows with its text, and breaks a long word only once it
// is as wide as the screen. A text taller than the screen, or with a word
// wider than the box, is shown instead by a label of our own that breaks
// long words, in a scrolling area of a height that fits. The box's label
// stays, hidden, as the holder of the text: the box unwraps that one
// whenever it measures itself.
class FittingMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    // Call once the text, icon and buttons are set.
    void CapTextHeight() {
        auto* boxLabel = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        auto* grid = qobject_cast<QGridLayout*>(layout());
        const QScreen* shown =
            parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (!boxLabel || !grid || !shown)
            return;
        const QRect available = shown->availableGeometry();
        const QFontMetrics metrics = boxLabel->fontMetrics();
        // Widths in fractions of a pixel, rounded up, so that the widest line
        // is not wrapped for a rounding.
        const QFontMetricsF exact(boxLabel->font());
        const QStringList lines = boxLabel->text().split('\n');
        int natural = 0;
        for (const QString& line : lines)
            natural = qMax(natural, qCeil(exact.horizontalAdvance(line)) + 1);
        // A text broken into lines by its author keeps its lines whole when
        // they fit a box somewhat wider than the usual one: the platform box
        // wraps near 400 pixels, and each authored line a little longer
        // would leave a word or two on a line of its own.
        const int roomy = qMin(available.width() * 3 / 4, 720);
        const bool widened = lines.size() > 1 && natural <= roomy;
        const int width = widened ? natural : qMin(natural, qMin(available.width() / 2, 500));

        const QString breakable = ::MyMsgBox::BreakableWords(boxLabel->text(), metrics, width);
        auto text = std::make_unique<QLabel>(breakable);
        text->setObjectName(QStringLiteral("messageText"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(boxLabel->textInteractionFlags());
        text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        text->setFixedWidth(width);
        const int height = text->heightForWidth(width);
        text->setFixedHeight(height);
        const QMargins margins = grid->contentsMargins();
        const auto* buttons = findChild<QDialogButtonBox*>();
        const int rest = margins.top() + margins.bottom() + 2 * qMax(0, grid->verticalSpacing()) +
                         (buttons ? buttons->sizeHint().height() : 0) + ::MyMsgBox::FrameAllowance;
        const int cap = qMax(3 * metrics.lineSpacing(), available.height() - rest);
        // The box wraps a long word itself only at the width of the screen.
        const bool scrolls = height > cap;
        if (!scrolls && !widened && breakable == boxLabel->text())
            return;
        area_ = new QScrollArea(this);
        area_->setObjectName(QStringLiteral("messageArea"));
        area_->setFrameShape(QFrame::NoFrame);
        area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        area_->setWidget(text.release());
        const int scrollBar = scrolls ? area_->verticalScrollBar()->sizeHint().width() : 0;
        area_->setFixedSize(width + scrollBar, qMin(height, cap));
        std::unique_ptr<QLayoutItem>(grid->replaceWidget(boxLabel, area_));
        boxLabel->hide();
        availableHeight_ = available.height();
    }

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (!area_)
            return;
        // What the style put around the text may be more than reckoned.
        const int excess = height() + ::MyMsgBox::FrameAllowance - availableHeight_;
        if (excess > 0) {
            area_->setFixedHeight(area_->height() - excess);
            setFixedHeight(height() - excess);
        }
    }

private:
    QScrollArea* area_ = nullptr;  // when the text needed one
    int availableHeight_ = 0;
};

QString TitleOr(const QString& title) {
    return title.isEmpty() ? Prog.ApplicationTitle : title;
}

// A file the program would not be able to write. Besides the person's own
// access, a file whose write permissions are all off counts as read-only
// even for the superuser: that is how a file is marked not to be changed.
bool IsReadOnly(const QFileInfo& info) {
    constexpr auto anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !info.isWritable() || !(info.permissions() & anyWrite);
}

// The extension a name saved under `filter` ("Calibration files (*.cal)")
// should have: that of its first pattern; none for "*.*" or "*".
QString ExtensionOfFilter(const QString& filter) {
    static const QRegularExpression firstPattern(QStringLiteral("\\(\\*\\.(\\w+)[\\s)]"));
    return firstPattern.match(filter).captured(1);
}

}  // namespace

QWidget* DialogOwner() {
    QWidget* active = QApplication::activeWindow();
    return active && active->isEnabled() ? active : nullptr;
}

QtDialogs::QtDialogs() = default;
QtDialogs::~QtDialogs() = default;

int QtDialogs::MsgBox(const QString& text, int style, const QString& title) {
    FittingMessageBox box(DialogOwner());
    box.setWindowTitle(TitleOr(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(WithLineBreaks(text));
    box.setIcon(IconOf(style));
    const ButtonSet buttons = ButtonsOf(style);
    std::vector<QAbstractButton*> made;
    for (const auto& [button, answer] : buttons) made.push_back(box.addButton(button));
    box.setDefaultButton(qobject_cast<QPushButton*>(made[DefaultIndexOf(style, int(made.size()))]));
    box.CapTextHeight();
    box.exec();
    for (size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i])
            return buttons[i].second;
    return ClosedAnswer(buttons);
}

int QtDialogs::MyMsgBox(const MyMsgBoxRequest& request) {
    ::MyMsgBox box(DialogOwner());
    return box.Go(request);
}

QString QtDialogs::InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                            int helpContext) {
    (void)helpContext;  // there is no help file to open
    QInputDialog dialog(DialogOwner());
    dialog.setWindowTitle(TitleOr(title));
    dialog.setLabelText(WithLineBreaks(prompt));
    // A prompt of several sentences is wrapped, not one line across the
    // screen, at a width that reads comfortably.
    if (auto* label = dialog.findChild<QLabel*>()) {
        label->setWordWrap(true);
        int natural = 0;
        for (const QString& line : label->text().split('\n'))
            natural = qMax(natural, label->fontMetrics().horizontalAdvance(line) + 1);
        label->setMinimumWidth(qMin(natural, 400));
    }
    dialog.setTextValue(defaultText);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.textValue();
}

QString QtDialogs::QtFilter(const QString& filter) {
    if (filter.isEmpty())
        return QString();
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        if (i + 1 >= parts.size()) {
            out << parts[i];
            break;
        }
        QString description = parts[i];
        description.remove(trailingPatterns);
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << description.trimmed() + " (" + patterns.simplified() + ")";
    }
    return out.join(QStringLiteral(";;"));
}

QString QtDialogs::OpenFileName(const FileDialogRequest& request) {
    return AskFileName(request, false);
}

QString QtDialogs::SaveFileName(const FileDialogRequest& request) {
    return AskFileName(request, true);
}

QString QtDialogs::AskFileName(const FileDialogRequest& request, bool save) {
    QFileDialog dialog(DialogOwner(), TitleOr(request.title));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(!save && request.mustExist && !request.promptToCreate
                           ? QFileDialog::ExistingFile
                           : QFileDialog::AnyFile);
    if (save && !request.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QString filter = QtFilter(request.filter);
    if (!filter.isEmpty()) {
        const QStringList filters = filter.split(QStringLiteral(";;"));
        dialog.setNameFilters(filters);
        const int index = request.filterIndex - 1;
        if (index >= 0 && index < filters.size())
            dialog.selectNameFilter(filters[index]);
    }
    if (save) {
        // A name typed without an extension gets that of the chosen type, so
        // the file shows up when it is looked for under that type again.
        dialog.setDefaultSuffix(ExtensionOfFilter(dialog.selectedNameFilter()));
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog](const QString& chosen) { dialog.setDefaultSuffix(ExtensionOfFilter(chosen)); });
    }
    if (!request.directory.isEmpty())
        dialog.setDirectory(request.directory);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);

    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        const QString name = dialog.selectedFiles().value(0);
        if (name.isEmpty())
            return QString();
        if (!Refused(request, name, save))
            return name;
    }
}

bool QtDialogs::Refused(const FileDialogRequest& request, const QString& name, bool save) {
    const QFileInfo info(name);
    if (info.exists()) {
        if (!request.refuseReadOnly || !IsReadOnly(info))
            return false;
        MsgBox(name + "\r\nThis file is read-only.\r\nUse a different name.", Mb::Exclamation,
               request.title);
        return true;
    }
    if (save)
        return false;
    if (request.promptToCreate)
        return MsgBox(name + "\r\nThis file does not exist.\r\nDo you want to create the file?",
                      Mb::YesNo + Mb::Question, request.title) != Mb::Yes;
    if (request.mustExist) {
        MsgBox(name + "\r\nFile not found.\r\nCheck the file name and try again.", Mb::Exclamation,
               request.title);
        return true;
    }
    return false;
}

void QtDialogs::SetClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QString QtDialogs::ClipboardText() {
    return QGuiApplication::clipboard()->text();
}

Status& QtDialogs::StatusWindow() {
    if (!status_)
        status_ = std::make_unique<Status>();
    return *status_;
}

Progress& QtDialogs::ProgressWindow() {
    if (!progress_)
        progress_ = std::make_unique<Progress>();
    return *progress_;
}

void QtDialogs::ShowStatus(const QString& text, const QString& title, bool option,
                           const QString& doneCaption) {
    StatusWindow().ShowStatus(text, title, option, doneCaption);
}

void QtDialogs::AppendStatus(const QString& text) {
    StatusWindow().AppendStatus(text);
}

void QtDialogs::UpdateStatus(const QString& text) {
    StatusWindow().UpdateStatus(text);
}

void QtDialogs::StatusDone() {
    StatusWindow().StatusDone();
}

void QtDialogs::WaitForClick() {
    StatusWindow().WaitForClick();
}

void QtDialogs::ShowProgress(const QString& title, const QString& text, int minimum, int maximum) {
    ProgressWindow().ShowProgress(title, text, minimum, maximum);
}

void QtDialogs::ProgressAppend(const QString& text) {
    ProgressWindow().ProgressAppend(text);
}

bool QtDialogs::UpdateProgress(int value, const QString& text) {
    return ProgressWindow().UpdateProgress(value, text);
}

void QtDialogs::ProgressDone() {
    ProgressWindow().ProgressDone();
}

bool QtDialogs::WaitWindow(const QString& title, double seconds) {
    frmWait wait(DialogOwner());
    wait.Init(title, seconds);
    wait.exec();
    return wait.cancelFlag;
}

void QtDialogs::ShowLongString(const QString& title, const QString& text, int option) {
    frmShowLongString window(DialogOwner());
    window.Go(title, text, option);
}

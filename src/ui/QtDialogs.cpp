#include "ui/QtDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <utility>
#include <vector>

#include "core/ProgramGlobals.h"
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

}  // namespace

QWidget* DialogOwner() {
    QWidget* active = QApplication::activeWindow();
    return active && active->isEnabled() ? active : nullptr;
}

QtDialogs::QtDialogs() = default;
QtDialogs::~QtDialogs() = default;

int QtDialogs::MsgBox(const QString& text, int style, const QString& title) {
    QMessageBox box(DialogOwner());
    box.setWindowTitle(TitleOr(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(WithLineBreaks(text));
    box.setIcon(IconOf(style));
    const ButtonSet buttons = ButtonsOf(style);
    std::vector<QAbstractButton*> made;
    for (const auto& [button, answer] : buttons) made.push_back(box.addButton(button));
    box.setDefaultButton(qobject_cast<QPushButton*>(made[DefaultIndexOf(style, int(made.size()))]));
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

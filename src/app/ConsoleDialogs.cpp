#include "app/ConsoleDialogs.h"

#include <QTextStream>

#include "hw/ApTimer.h"

namespace {
void Say(const QString& kind, const QString& title, const QString& text) {
    QTextStream err(stderr);
    QString flat = text;
    flat.replace("\r\n", "\n").replace('\r', '\n');
    err << "[" << kind << "] " << title << (title.isEmpty() ? "" : ": ") << flat << "\n";
}
}  // namespace

int ConsoleDialogs::MsgBox(const QString& text, int style, const QString& title) {
    Say("message", title, text);
    const int buttons = style & Mb::ButtonsMask;
    const bool second = style & Mb::DefaultButton2;
    switch (buttons) {
        case Mb::OkCancel: return second ? Mb::Cancel : Mb::Ok;
        case Mb::AbortRetryIgnore: return second ? Mb::Retry : Mb::Abort;
        case Mb::YesNoCancel:
        case Mb::YesNo: return second ? Mb::No : Mb::Yes;
        case Mb::RetryCancel: return second ? Mb::Cancel : Mb::Retry;
        default: return Mb::Ok;
    }
}

int ConsoleDialogs::MyMsgBox(const MyMsgBoxRequest& request) {
    Say("message", request.title, request.message);
    return request.defaultButton;
}

QString ConsoleDialogs::InputBox(const QString& prompt, const QString& title,
                                 const QString& defaultText, int) {
    Say("input", title, prompt + " -> " + defaultText);
    return defaultText;
}

QString ConsoleDialogs::OpenFileName(const FileDialogRequest& request) {
    Say("open", request.title, request.fileName);
    return request.fileName;
}

QString ConsoleDialogs::SaveFileName(const FileDialogRequest& request) {
    Say("save", request.title, request.fileName);
    return request.fileName;
}

void ConsoleDialogs::ShowStatus(const QString& text, const QString& title, bool,
                                const QString&) {
    Say("status", title, text);
}

void ConsoleDialogs::AppendStatus(const QString& text) {
    Say("status", QString(), text);
}

void ConsoleDialogs::UpdateStatus(const QString& text) {
    Say("status", QString(), text);
}

void ConsoleDialogs::ShowProgress(const QString& title, const QString& text, int, int) {
    Say("progress", title, text);
}

void ConsoleDialogs::ProgressAppend(const QString& text) {
    Say("progress", QString(), text);
}

bool ConsoleDialogs::UpdateProgress(int, const QString&) {
    return false;
}

bool ConsoleDialogs::WaitWindow(const QString& title, double seconds) {
    Say("wait", title, QString::number(seconds) + " s");
    ApTimer::Wait(float(seconds));
    return false;
}

void ConsoleDialogs::ShowLongString(const QString& title, const QString& text, int) {
    Say("text", title, text);
}

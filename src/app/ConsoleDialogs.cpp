#include "app/ConsoleDialogs.h"

#include <QDir>
#include <QStandardPaths>
#include <QTextStream>
#include <tuple>
#include <utility>

#include "program/ProgramGlobals.h"
#include "startup/Startup.h"

#include "hw/ApTimer.h"

namespace {
void Say(const QString& kind, const QString& title, const QString& text) {
    QTextStream err(stderr);
    QString flat = text;
    flat.replace("\r\n", "\n").replace('\r', '\n');
    err << "[" << kind << "] " << title << (title.isEmpty() ? "" : ": ") << flat << "\n";
}
}  // namespace

// The default button of a standard box, and its caption.
static std::pair<int, const char*> DefaultAnswer(int style) {
    const bool second = style & Mb::DefaultButton2;
    switch (style & Mb::ButtonsMask) {
        case Mb::OkCancel:
            return second ? std::pair{Mb::Cancel, "Cancel"} : std::pair{Mb::Ok, "OK"};
        case Mb::AbortRetryIgnore:
            return second ? std::pair{Mb::Retry, "Retry"} : std::pair{Mb::Abort, "Abort"};
        case Mb::YesNoCancel:
        case Mb::YesNo:
            return second ? std::pair{Mb::No, "No"} : std::pair{Mb::Yes, "Yes"};
        case Mb::RetryCancel:
            return second ? std::pair{Mb::Cancel, "Cancel"} : std::pair{Mb::Retry, "Retry"};
        default:
            return {Mb::Ok, nullptr};
    }
}

// Questions that ask the person to do something at the computer before the
// program tries again. Nobody is there to do it: taking the default would
// ask again for ever, so the answer is the one that gives up.
// (Scanning again for a System Controller that was not found only helps once
// someone has checked its power and cable.)
static bool NeedsSomeoneAtTheComputer(const QString& title, const QString& text) {
    return title == QLatin1String("HARDWARE DRIVER NOT INSTALLED") ||
           text.startsWith(QLatin1String("No System Controller found!"));
}

// A question is echoed with the answer it took.
int ConsoleDialogs::MsgBox(const QString& text, int style, const QString& title) {
    auto [answer, caption] = DefaultAnswer(style);
    if (NeedsSomeoneAtTheComputer(title, text) && (style & Mb::ButtonsMask) == Mb::YesNo)
        std::tie(answer, caption) = std::pair{Mb::No, "No"};
    Say("message", title, caption ? text + " -> " + caption : text);
    return answer;
}

int ConsoleDialogs::MyMsgBox(const MyMsgBoxRequest& request) {
    int answer = request.defaultButton;
    // The choice after the stored controller port failed: the default scans
    // once; asked again, the scan found nothing, and the run goes on without
    // the controller for its caller to end.
    if (request.title == QLatin1String(kControllerChoiceTitle) && controllerChoices_++ > 0)
        answer = kGoOnWithoutController;
    QString caption;
    if (answer >= 1 && answer <= 4)
        caption = request.buttons[size_t(answer - 1)];
    caption.remove(u'&');
    Say("message", request.title,
        caption.isEmpty() ? request.message : request.message + " -> " + caption);
    return answer;
}

QString ConsoleDialogs::InputBox(const QString& prompt, const QString& title,
                                 const QString& defaultText, int) {
    Say("input", title, prompt + " -> " + defaultText);
    return defaultText;
}

// The name the dialog starts with, or a data file of the program's own name
// in the user's documents folder.
static QString DefaultFileName(const FileDialogRequest& request) {
    if (!request.fileName.isEmpty())
        return request.fileName;
    QString folder = request.directory;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(folder);
    return folder + "/" + Prog.ProgramType + ".dat";
}

QString ConsoleDialogs::OpenFileName(const FileDialogRequest& request) {
    const bool dataFileQuestion = request.title == QStringLiteral("OPEN DATA FILE");
    const QString name =
        dataFileQuestion && !dataFile_.isEmpty() ? dataFile_ : DefaultFileName(request);
    Say("open", request.title, name);
    // Nobody can pick another file: a name refused three times in a row
    // ends the run instead of asking for ever.
    refusedOpens_ = name == lastOpen_ ? refusedOpens_ + 1 : 0;
    lastOpen_ = name;
    if (refusedOpens_ >= 3)
        EndProgram("No usable data file: " + name, request.title);
    return name;
}

QString ConsoleDialogs::SaveFileName(const FileDialogRequest& request) {
    const QString name = DefaultFileName(request);
    Say("save", request.title, name);
    return name;
}

void ConsoleDialogs::ShowStatus(const QString& text, const QString& title, bool, const QString&) {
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

/*
 * Each dialog method hands a record to Take, which logs it in shown and checks it against the
 * front of the script by exact title or contained text. A match pops the step and supplies its
 * answer; a mismatch leaves the script as it is, is reported through Fail, and the dialog gets a
 * cancelling default. Status and progress calls never consult the script and only append to
 * statusLog. Steps left over at destruction are reported, unless Clear discarded them.
 */
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

ScriptedDialogs::~ScriptedDialogs() {
    // One failure is reported per leftover step, each with the full transcript.
    for (const Step& step : script_)
        Fail("Expected dialog never shown: \"" + step.match + "\"\nShown:\n" + Transcript());
}

void ScriptedDialogs::Fail(const QString& what) {
    failures << what;
    // Outside a running GoogleTest case, as in Qt Tests, failures are only collected.
    if (::testing::UnitTest::GetInstance()->current_test_info())
        ADD_FAILURE() << what.toStdString();
}

ScriptedDialogs& ScriptedDialogs::Expect(const QString& match, int answer) {
    script_.push_back(Step{match, answer, QString(), false});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectInput(const QString& match, const QString& reply) {
    script_.push_back(Step{match, 0, reply, true});
    return *this;
}

void ScriptedDialogs::Clear() {
    script_.clear();
}

const DialogRecord& ScriptedDialogs::Last() const {
    static const DialogRecord none;
    return shown.empty() ? none : shown.back();
}

QString ScriptedDialogs::Transcript() const {
    QString out;
    for (const DialogRecord& r : shown)
        out += QStringLiteral("  [%1] \"%2\": %3\n").arg(r.kind, r.title, r.text);
    return out;
}

const ScriptedDialogs::Step* ScriptedDialogs::Take(DialogRecord record) {
    shown.push_back(record);
    // The step matches when the title equals it or the text contains it, so Expect("Save") matches
    // a message "Save changes?".
    const bool matches = !script_.empty() && (record.title == script_.front().match ||
                                              record.text.contains(script_.front().match));
    if (!matches) {
        Fail("Unexpected " + record.kind + " \"" + record.title + "\": " + record.text +
             (script_.empty() ? QString() : "\n(expected \"" + script_.front().match + "\")"));
        return nullptr;
    }
    // The step is copied out before it is popped, so the returned pointer stays valid until the
    // next Take.
    current_ = script_.front();
    script_.pop_front();
    return &current_;
}

int ScriptedDialogs::MsgBox(const QString& text, int style, const QString& title) {
    const Step* step = Take({"MsgBox", title, text, style, {}});
    const int buttons = style & Mb::ButtonsMask;
    // For example, a YesNoCancel box scripted with answer 0 returns Yes, and an OkOnly one returns
    // Ok.
    const int natural = buttons == Mb::YesNo || buttons == Mb::YesNoCancel ? Mb::Yes
                        : buttons == Mb::RetryCancel                       ? Mb::Retry
                                                                           : Mb::Ok;
    if (!step)
        return buttons == Mb::YesNo ? Mb::No : buttons == Mb::OkOnly ? Mb::Ok : Mb::Cancel;
    return step->answer == 0 ? natural : step->answer;
}

int ScriptedDialogs::MyMsgBox(const MyMsgBoxRequest& request) {
    QStringList captions;
    // Empty captions are dropped, so the recorded buttons list only the ones shown.
    for (const QString& caption : request.buttons)
        if (!caption.isEmpty())
            captions << caption;
    const Step* step = Take({"MyMsgBox", request.title, request.message, request.icon, captions});
    if (!step)
        return request.defaultButton;
    // Answer 0 picks button 1; an unexpected box gets the request's default button.
    return step->answer == 0 ? 1 : step->answer;
}

QString ScriptedDialogs::InputBox(const QString& prompt, const QString& title,
                                  const QString& defaultText, int) {
    // The default text is recorded in brackets: prompt "Name" with default "x" becomes "Name [x]",
    // which an expectation can match.
    const Step* step = Take({"InputBox", title, prompt + " [" + defaultText + "]", 0, {}});
    return step ? step->reply : QString();
}

QString ScriptedDialogs::OpenFileName(const FileDialogRequest& request) {
    // The start folder is logged even when the dialog turns out to be unexpected.
    folders << request.directory;
    const Step* step = Take({"Open", request.title, request.fileName, 0, {}});
    return step ? step->reply : QString();
}

QString ScriptedDialogs::SaveFileName(const FileDialogRequest& request) {
    folders << request.directory;
    const Step* step = Take({"Save", request.title, request.fileName, 0, {}});
    return step ? step->reply : QString();
}

void ScriptedDialogs::ShowStatus(const QString& text, const QString& title, bool,
                                 const QString& doneCaption) {
    statusLog << "ShowStatus[" + title + "|" + doneCaption + "]: " + text;
}

void ScriptedDialogs::AppendStatus(const QString& text) {
    statusLog << "AppendStatus: " + text;
}

void ScriptedDialogs::UpdateStatus(const QString& text) {
    statusLog << "UpdateStatus: " + text;
}

void ScriptedDialogs::StatusDone() {
    statusLog << "StatusDone";
}

void ScriptedDialogs::WaitForClick() {
    statusLog << "WaitForClick";
}

void ScriptedDialogs::ShowProgress(const QString& title, const QString& text, int minimum,
                                   int maximum) {
    // Each new progress window restarts the count that progressCancelAfter is measured against.
    progressUpdates_ = 0;
    statusLog << QStringLiteral("ShowProgress[%1]: %2 (%3..%4)")
                     .arg(title, text)
                     .arg(minimum)
                     .arg(maximum);
}

void ScriptedDialogs::ProgressAppend(const QString& text) {
    statusLog << "ProgressAppend: " + text;
}

bool ScriptedDialogs::UpdateProgress(int value, const QString& text) {
    statusLog << QStringLiteral("UpdateProgress %1: %2").arg(value).arg(text);
    ++progressUpdates_;
    // With progressCancelAfter 2, the first two updates return false and the third returns true;
    // -1 never cancels.
    return progressCancelAfter >= 0 && progressUpdates_ > progressCancelAfter;
}

void ScriptedDialogs::ProgressDone() {
    statusLog << "ProgressDone";
}

bool ScriptedDialogs::WaitWindow(const QString& title, double seconds) {
    // An unexpected wait window, or an expected one with any answer other than 1, returns false.
    const Step* step = Take({"Wait", title, QString::number(seconds), 0, {}});
    // Answer 1 means the person pressed Cancel.
    return step && step->answer == 1;
}

void ScriptedDialogs::ShowLongString(const QString& title, const QString& text, int) {
    // Only recorded and checked against the script; there is no answer to return.
    Take({"LongString", title, text, 0, {}});
}

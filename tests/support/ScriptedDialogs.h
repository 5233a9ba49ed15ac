#pragma once
// Stands in for the person: answers every dialog from a script, records every
// title and text, and fails the test on a dialog that nobody expected (and
// on an expected one that never came).

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "seams/Dialogs.h"
#include "support/QtPrinters.h"

struct DialogRecord {
    QString kind;  // "MsgBox", "MyMsgBox", "InputBox", "Open", "Save", "Wait", "LongString"
    QString title;
    QString text;
    int style = 0;        // MsgBox style, or MyMsgBox icon
    QStringList buttons;  // MyMsgBox captions
};

class ScriptedDialogs : public Dialogs {
public:
    ~ScriptedDialogs() override;

    // The next dialog must have the title `match` or contain it in its text.
    // `answer` 0 means OK, the first button, or "not cancelled".
    ScriptedDialogs& Expect(const QString& match, int answer = 0);
    // The next dialog is an input or file dialog answered with `reply`
    // (empty = Cancel).
    ScriptedDialogs& ExpectInput(const QString& match, const QString& reply);

    // Leftover expectations are reported by the destructor; this forgets them.
    void Clear();
    bool AllAnswered() const { return script_.empty(); }

    std::vector<DialogRecord> shown;
    // The Status and Progress windows, as a log of calls.
    QStringList statusLog;
    int progressCancelAfter = -1;  // UpdateProgress calls before Cancel is "clicked"
    QString clipboard;
    // The folder each file dialog started in, in order.
    QStringList folders;

    // Every unexpected or missing dialog, also reported to GoogleTest when a
    // GoogleTest case is running (Qt Tests check this list).
    QStringList failures;

    const DialogRecord& Last() const;
    // Every title and text shown, for failure messages.
    QString Transcript() const;

    int MsgBox(const QString& text, int style, const QString& title) override;
    int MyMsgBox(const MyMsgBoxRequest& request) override;
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                     int helpContext) override;
    QString OpenFileName(const FileDialogRequest& request) override;
    QString SaveFileName(const FileDialogRequest& request) override;
    void SetClipboardText(const QString& text) override { clipboard = text; }
    QString ClipboardText() override { return clipboard; }
    void ShowStatus(const QString& text, const QString& title, bool option,
                    const QString& doneCaption) override;
    void AppendStatus(const QString& text) override;
    void UpdateStatus(const QString& text) override;
    void StatusDone() override;
    void WaitForClick() override;
    void ShowProgress(const QString& title, const QString& text, int minimum, int maximum) override;
    void ProgressAppend(const QString& text) override;
    bool UpdateProgress(int value, const QString& text) override;
    void ProgressDone() override;
    bool WaitWindow(const QString& title, double seconds) override;
    void ShowLongString(const QString& title, const QString& text, int option) override;

private:
    struct Step {
        QString match;
        int answer = 0;
        QString reply;
        bool isInput = false;
    };
    // Records the dialog and takes the matching step; nullptr when unexpected.
    const Step* Take(DialogRecord record);
    void Fail(const QString& what);

    std::deque<Step> script_;
    Step current_;
    int progressUpdates_ = 0;
};

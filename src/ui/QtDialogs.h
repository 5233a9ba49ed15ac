#pragma once
// The Dialogs seam with Qt widgets: the platform message box, input box and
// file dialogs, the clipboard, and the program's own windows (MyMsgBox,
// Status, Progress, frmWait, frmShowLongString).

#include <QString>
#include <memory>

#include "seams/Dialogs.h"

class Progress;
class QWidget;
class Status;

class QtDialogs : public Dialogs {
public:
    QtDialogs();
    ~QtDialogs() override;

    int MsgBox(const QString& text, int style, const QString& title) override;
    int MyMsgBox(const MyMsgBoxRequest& request) override;
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                     int helpContext) override;
    QString OpenFileName(const FileDialogRequest& request) override;
    QString SaveFileName(const FileDialogRequest& request) override;
    void SetClipboardText(const QString& text) override;
    QString ClipboardText() override;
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

    // "Desc (*.a;*.b)|*.a;*.b|All (*.*)|*.*" in the form Qt's file dialogs take.
    static QString QtFilter(const QString& filter);

    // The two non-modal windows, created on first use.
    Status& StatusWindow();
    Progress& ProgressWindow();

private:
    // Asks until the name chosen passes the request's checks; empty on Cancel.
    QString AskFileName(const FileDialogRequest& request, bool save);
    // True when the chosen name cannot be taken; the person has been told
    // why, or has declined to create the missing file.
    bool Refused(const FileDialogRequest& request, const QString& name, bool save);

    std::unique_ptr<Status> status_;
    std::unique_ptr<Progress> progress_;
};

// The window a modal dialog should belong to: the active window when it can
// take input, otherwise none (a disabled owner would disable its dialog too).
QWidget* DialogOwner();

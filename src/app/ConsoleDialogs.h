#pragma once
// The person's side of a headless run: every message goes to standard error
// and every question takes its default answer.

#include "seams/Dialogs.h"

class ConsoleDialogs : public Dialogs {
public:
    // The answer to the data file question, instead of the default name.
    void AnswerDataFile(const QString& path) { dataFile_ = path; }

    int MsgBox(const QString& text, int style, const QString& title) override;
    int MyMsgBox(const MyMsgBoxRequest& request) override;
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                     int helpContext) override;
    QString OpenFileName(const FileDialogRequest& request) override;
    QString SaveFileName(const FileDialogRequest& request) override;
    void SetClipboardText(const QString& text) override { clipboard_ = text; }
    QString ClipboardText() override { return clipboard_; }
    void ShowStatus(const QString& text, const QString& title, bool option,
                    const QString& doneCaption) override;
    void AppendStatus(const QString& text) override;
    void UpdateStatus(const QString& text) override;
    void StatusDone() override {}
    void WaitForClick() override {}
    void ShowProgress(const QString& title, const QString& text, int minimum, int maximum) override;
    void ProgressAppend(const QString& text) override;
    bool UpdateProgress(int value, const QString& text) override;
    void ProgressDone() override {}
    bool WaitWindow(const QString& title, double seconds) override;
    void ShowLongString(const QString& title, const QString& text, int option) override;

    // The title of the choice start-up offers when the stored controller port
    // does not answer, and its button that goes on without the controller.
    static constexpr const char* kControllerChoiceTitle = "SCAN FOR SYSTEM CONTROLLER";
    static constexpr int kGoOnWithoutController = 2;

private:
    int controllerChoices_ = 0;
    QString clipboard_;
    QString dataFile_;
    QString lastOpen_;
    int refusedOpens_ = 0;
};

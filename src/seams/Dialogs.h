#pragma once
// The seam through which the logic reaches the person: every message box,
// question, file dialog and the program's own small windows. The windows
// implement it with Qt widgets; tests answer from a script.

#include <QString>
#include <QStringList>
#include <array>

// Styles and answers of the platform message box. A style is the sum of one
// button set and one icon code, optionally plus a default-button code.
namespace Mb {
inline constexpr int OkOnly = 0;
inline constexpr int OkCancel = 1;
inline constexpr int AbortRetryIgnore = 2;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int RetryCancel = 5;
inline constexpr int ButtonsMask = 7;

inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
inline constexpr int IconMask = 112;

inline constexpr int DefaultButton2 = 256;
inline constexpr int DefaultButton3 = 512;

inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
}  // namespace Mb

// The program's own message box with up to four caller-named buttons.
// `buttons` are filled from the first without gaps; an empty caption is no
// button. `descriptions` are used only by the vertical variant.
struct MyMsgBoxRequest {
    QString message;
    std::array<QString, 4> buttons;
    std::array<QString, 4> descriptions;
    bool vertical = false;
    bool layoutFlag = false;
    int icon = 0;
    QString title;
    int defaultButton = 1;
    double widthFactor = 1.0;
};

struct FileDialogRequest {
    QString title;
    QString fileName;   // starting name (may include a folder)
    QString directory;  // starting folder
    QString filter;     // "Description (*.ext)|*.ext|..." pairs
    int filterIndex = 1;
    bool mustExist = false;        // open: refuse a name that does not exist
    bool refuseReadOnly = false;   // open: refuse a file that cannot be written
    bool promptToCreate = false;   // open: offer to create a missing file
    bool confirmOverwrite = true;  // save: ask before replacing a file
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Platform message box; returns one of the Mb answer codes. An empty
    // title shows the application title.
    virtual int MsgBox(const QString& text, int style, const QString& title) = 0;

    // MyMsgBox Go / GoVertical: returns the number (1-4) of the button clicked.
    virtual int MyMsgBox(const MyMsgBoxRequest& request) = 0;

    // Input box; returns the text typed, empty on Cancel.
    virtual QString InputBox(const QString& prompt, const QString& title,
                             const QString& defaultText, int helpContext) = 0;

    // Common file dialogs; return the chosen path, empty on Cancel.
    virtual QString OpenFileName(const FileDialogRequest& request) = 0;
    virtual QString SaveFileName(const FileDialogRequest& request) = 0;

    virtual void SetClipboardText(const QString& text) = 0;
    virtual QString ClipboardText() = 0;

    // The non-modal Status window; other windows are disabled while it shows.
    virtual void ShowStatus(const QString& text, const QString& title, bool option,
                            const QString& doneCaption) = 0;
    virtual void AppendStatus(const QString& text) = 0;
    virtual void UpdateStatus(const QString& text) = 0;
    virtual void StatusDone() = 0;
    virtual void WaitForClick() = 0;

    // The non-modal Progress window. UpdateProgress returns the cancel flag.
    virtual void ShowProgress(const QString& title, const QString& text, int minimum,
                              int maximum) = 0;
    virtual void ProgressAppend(const QString& text) = 0;
    virtual bool UpdateProgress(int value, const QString& text) = 0;
    virtual void ProgressDone() = 0;

    // frmWait: counts down `seconds` modally; returns the cancel flag.
    virtual bool WaitWindow(const QString& title, double seconds) = 0;

    // frmShowLongString: shows a long text modally.
    virtual void ShowLongString(const QString& title, const QString& text, int option) = 0;
};

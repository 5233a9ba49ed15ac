#pragma once
// Automatic-mode scripts: plain text, one item per line, that set parameters
// before a run (the preamble), before every break (the "ALL" block) and
// before the k-th break of every loop (the k-th section). The section word is
// the program type's: "BREAK" for the bend testers.
//
// Script files (".LDR") hold the text exactly as it is, in Windows-1252 (or
// UTF-8 when the text holds a character the code page lacks); a saved file
// replaces the old one in a single rename, so a crash never leaves half a
// script.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "params/SafeFile.h"

struct AutoScriptGlobals {
    // The section word of the program type (SetSectionName).
    QString SectionName = QStringLiteral("BREAK");
    // Every line FindAndRead applied since the sequence last emptied it.
    QString AppliedLines;
    // The script as it was last read or saved, to notice unsaved changes.
    QString SavedScript;
};
extern AutoScriptGlobals AutoScripts;

void SetSectionName();

// The script's lines, split at CR LF (a lone CR or LF counts as a break too).
QStringList ScriptLines(const QString& script);
bool IsSectionHeader(const QString& line);
bool IsAllHeader(const QString& line);

// Every empty line (two line breaks in a row) becomes a line of one blank.
QString WithBlankLines(const QString& text);

// The three counter boxes of the set-up window. The box to focus after a
// refusal, or None when all were taken.
enum class AutoEntry { None, LoopCount, Index, EmailSendEvery };
AutoEntry ValidateAutoEntries(const QString& loopCount, const QString& index,
                              QString& emailSendEvery);

// Applies every line as a script line. `onLine` is told each line's index
// before it is applied (the window selects it in its list). The index of the
// failing line, if any, in `failedLine`.
struct ScriptCheck {
    bool ok = false;
    int failedLine = -1;
    int sections = 0;
};
ScriptCheck CheckScript(const QString& script, bool showMessages,
                        const std::function<void(int)>& onLine = {});

// Applies the preamble (0), the "ALL" block (-1) or the k-th section (k).
// False when there are fewer than k sections.
bool FindAndRead(int which);

// Reading and writing script files. Failures come back as the text to tell.
std::optional<QString> ReadScriptFile(const QString& path, QString& error);
std::optional<FileError> SaveScriptFile(const QString& path, const QString& script);

// The window's file commands, with their questions and messages. ReadScript
// is true when a new script was read into AutoScript.
bool ReadScript(const QString& currentText);
bool SaveScript();
// The interrupted-run question; false when the user cancels.
bool ConfirmCounters();
// Asks to save a changed, non-empty script on leaving the window.
void OfferSaveOnExit();

#pragma once
// Configuration files: lines of a parameter key and a value, with which the
// user sets many parameters at once or keeps a set-up to restore later. All
// setting goes through the parameter table, so a file can set exactly what
// the table lets it set, within the ranges.
//
// Files are written in Windows-1252 with CR LF line ends, or in UTF-8 when a
// value holds a character the code page lacks; reading takes each line in
// the encoding it is in, with any line end. A written file replaces the old
// one in a single rename, so a crash never leaves half a file.

#include <QString>

// The names and folders last used, separately for reading and for writing;
// they last until the program ends.
struct ConfigFileGlobals {
    QString LastReadName;
    QString LastReadFolder;
    QString LastWriteName;
    QString LastWriteFolder;
};
extern ConfigFileGlobals ConfigFiles;

// Applies one line (a script line when `fromScript`). True for a line that
// is empty after its comment is removed and for a line that set a parameter;
// false after the line's message. `line` comes back trimmed and without its
// comment.
bool ParseConfigLine(QString& line, bool fromScript);

// The parameter name a line would set (its first word, once the comment is
// removed); empty for a line with nothing to set.
QString ConfigLineName(const QString& line);

// Reads a file and sets parameters. With an empty name the user chooses the
// file; `dataFolder` (the folder last used for data files) is where that
// dialog starts while no configuration folder has been used.
void ReadConfigFile(const QString& fileName, const QString& dataFolder = QString());

// Lets the user choose a file and writes every writable parameter to it, or
// only those that differ from their defaults.
void WriteConfigFile(bool changedOnly, const QString& dataFolder = QString());

#pragma once
// The simulated apparatus's own account of its breaks, kept in a CSV file so
// that the program's results can be held against what really happened: one
// line per break, a header line at the top of a new or empty file. Each line
// is on disk when Append returns (opened, written, flushed, closed), so the
// account survives the program however it ends. A file that cannot be written
// never disturbs the rig: the first failure is logged, later ones are not.

#include <QString>
#include <QStringList>

struct RigBreak;

class BreakTruthFile {
public:
    explicit BreakTruthFile(QString path) : path_(std::move(path)) {}

    static QString HeaderLine();
    static QString Line(const RigBreak& rigBreak);

    // Appends the break's line; false when it could not be written.
    bool Append(const RigBreak& rigBreak);
    // Appends `line`, after `header` when the file is new or empty; false
    // when it could not be written. For rigs whose breaks have other fields.
    bool AppendLine(const QString& header, const QString& line);
    // Appends `header` and then `lines`, whatever the file holds already:
    // for accounts that come as blocks of their own. False when it could not
    // be written.
    bool AppendBlock(const QString& header, const QStringList& lines);
    const QString& Path() const { return path_; }
    int Failures() const { return failures_; }

private:
    QString path_;
    bool Write(const QByteArray& text);

    int failures_ = 0;
};

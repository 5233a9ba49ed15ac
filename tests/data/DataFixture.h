#pragma once
// A datasheet set up as at start-up, real files in a temporary folder, and
// the helpers the data-file tests share.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "data/HeadlessDataFileWindows.h"
#include "support/ProgramFixture.h"

class DataFixture : public ProgramFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    QString Path(const QString& name) const { return dir.filePath(name); }
    void WriteFile(const QString& name, const QByteArray& bytes) const;
    QByteArray ReadFile(const QString& name) const;

    // The program's header line as the file holds it (Windows-1252, CR LF).
    static QByteArray HeaderLine();
    // A well-formed data line of the bend datasheet, specimen n, with comment.
    static QByteArray DataLine(int n, const QByteArray& comment = QByteArray());
    // A file with the header and data lines 1..count.
    static QByteArray DataFileBytes(int count);

    // Appends a grid row with the cells (columns 1 and up) and numbers it.
    int AddRow(const QStringList& cells);
    // Columns 1 and up of a grid row.
    QStringList Cells(int row) const;

    // The file's rows as Python's csv module reads them (cp1252).
    QList<QStringList> ReadWithPythonCsv(const QString& path) const;

    QTemporaryDir dir;
    // No window: an export the person asks for goes to a file.
    HeadlessDataFileWindows headlessWindows;
};

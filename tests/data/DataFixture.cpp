/*
 * Gives each data-file test a fresh temporary folder, the loaded parameters and an initialised
 * datasheet whose Windows point at a window-less DataFileWindows. The byte builders produce lines
 * in the program's on-disk form, CR LF ended with the header in Windows-1252, so tests can compose
 * files from them. AddRow and Cells fill and read grid rows without the number column.
 * ReadWithPythonCsv gives an independent reading of any written file.
 */
#include "data/DataFixture.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include "data/DataGlobals.h"
#include "data/Datasheet.h"
#include "params/TextCodec.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"

// The base fixture runs first. Data.Windows is set last, so every test starts with the headless
// windows unless it swaps in its own.
void DataFixture::SetUp() {
    ProgramFixture::SetUp();
    ASSERT_TRUE(dir.isValid());
    LoadParameters();
    InitDatasheet();
    Data.Windows = &headlessWindows;
}

// Runs before the fixture is destroyed, which is when dir removes the folder.
void DataFixture::TearDown() {
    // Leave every file removable, whatever a test did to its permissions.
    for (const QString& name :
         QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        ::chmod(QFile::encodeName(Path(name)).constData(), 0755);
    ProgramFixture::TearDown();
}

// Truncate replaces earlier content of the same name. A fatal assertion here returns only from
// this helper, not from the calling test.
void DataFixture::WriteFile(const QString& name, const QByteArray& bytes) const {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A missing file reads as the marker "<missing>" rather than as empty bytes, so it cannot pass for
// an empty file.
QByteArray DataFixture::ReadFile(const QString& name) const {
    QFile file(Path(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// The text holds µ, so ToWindows1252 turns it into the file's single-byte form.
QByteArray DataFixture::HeaderLine() {
    return ToWindows1252(QString::fromUtf8(
               "N,i,g,d (µm),e (%),s (MPa),v (µm/s),e. (%/min),s. (MPa/s),s. nom,t (s),date,"
               "time,comments,df dc zo ga Eo Ea go/v start")) +
           "\r\n";
}

// There are fifteen fields: n, twelve fixed values, the comment and the parameter string. The
// comment goes in raw, so a caller who wants it quoted must pass the quotes.
QByteArray DataFixture::DataLine(int n, const QByteArray& comment) {
    return QByteArray::number(n) +
           ",1,2,1234.5,4.123,5200.1,100,12.5,60.2,60,12.34,24/05/17,13:45:10," + comment +
           ",125 250 0 90 72 2.125 100 24/05/17 13:44:58\r\n";
}

// A count of 0 gives the header alone.
QByteArray DataFixture::DataFileBytes(int count) {
    QByteArray bytes = HeaderLine();
    for (int n = 1; n <= count; ++n) bytes += DataLine(n);
    return bytes;
}

// Column 0 gets row - 1, so the first data row, row 2, is numbered 1.
int DataFixture::AddRow(const QStringList& cells) {
    DatasheetGrid& grid = Data.grdResults;
    const int row = grid.AddRow();
    grid.SetRowCells(row, QStringList{QString::number(row - 1)} + cells);
    return row;
}

// Drops column 0, so the result compares directly with the cells given to AddRow.
QStringList DataFixture::Cells(int row) const {
    return Data.grdResults.RowCells(row).mid(1);
}

// newline='' lets the csv module handle quoted line breaks itself. Output that is not a JSON array
// gives an empty list. A nonzero exit code fails the test and shows stderr.
QList<QStringList> DataFixture::ReadWithPythonCsv(const QString& path) const {
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f))))\n"),
                  path});
    python.waitForFinished(30000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray()) cells << cell.toString();
        rows << cells;
    }
    return rows;
}

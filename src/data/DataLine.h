#pragma once
// One line of the data file and one row of the datasheet: splitting a line
// into fields (with the checks that tell a wrong file), putting fields into
// a grid row, and making a line from a row.
//
// A field that holds a comma or a double quote is written in double quotes
// with each inner quote doubled; other fields are written as they are.
// Blanks around a field are dropped on reading.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>

// The fields of one line (UTF-8), unquoted and trimmed, each preceded by a
// NUL in `packed`: the grid's stored form of a row without its column 0.
struct SplitFields {
    static constexpr int MaxFields = 20;
    QByteArray packed;
    std::array<qsizetype, MaxFields + 2> start{};  // of field i (from 1) in `packed`
    std::array<qsizetype, MaxFields + 2> length{};
    int count = 0;              // fields read
    bool leftover = false;      // text stood after the last field that fits
    bool unterminated = false;  // a quoted field ran to the end of the line

    QByteArrayView Field(int i) const {
        return i >= 1 && i <= count ? QByteArrayView(packed).sliced(start[i], length[i])
                                    : QByteArrayView();
    }
};

// Splits a UTF-8 line into at most `maxFields` fields. A comma always
// separates two fields, so an empty field keeps its column wherever it
// stands, also after a quoted field and at the end of the line.
void SplitDataLine(QByteArrayView line, int maxFields, SplitFields& out);

// The checks applied to the numeric columns when a file is read.
bool IsNumberText(QByteArrayView text);
bool IsNumberText(QStringView text);
// Dates and times as the program writes them ("yy/mm/dd", "hh:mm:ss") and
// the other usual forms.
bool IsDateText(QByteArrayView text);
bool IsDateText(QStringView text);

// The checks of a line once split: offers the import of an old-format file
// (one column short) and counts the doubtful items into Data.CorruptCount.
// False when the person refuses the import.
bool CheckDataLine(SplitFields& fields);

// Splits one line into Data.Fields (field c for grid column c); false when
// the person refuses to import an old-format file. `insertedColumn` tells
// whether the line was imported from the old format.
bool ParseDataLine(const QString& line, bool* insertedColumn = nullptr);
// Writes Data.Fields into the grid row; column 0 gets row - 1 (empty for row 0).
void PutFieldsInRow(int row);
// The cells of columns 1 to NumCols - 1 of the row into Data.Fields, quoted
// when the delimiter is ",". The delimiter is ",", a tab or ", ".
void grd2arr(int row, const QString& delimiter);
// Fields 1 to NumCols - 1 joined by the delimiter.
QString FieldsToLine(const QString& delimiter);
// The file line of a grid row (grd2arr, then FieldsToLine).
QString RowToLine(int row, const QString& delimiter);

// A cell as the data file holds it: quoted when it contains a comma or a
// double quote. Line breaks, which would split the row, become blanks.
// (The first cell of a line is also quoted when it starts with ";", which
// would make the line a comment; grd2arr and AppendFileLine see to that.)
QString QuoteCell(const QString& cell);
// RowToLine(row, ",") in the data file's encoding with its CR LF, appended to `out`
// without the detour through Data.Fields (for whole-file writes). A row
// that was an empty or comment line stays an empty line.
void AppendFileLine(int row, QByteArray& out);
// Adds to `missing` the characters of the row's file cells that the data
// file's encoding can not hold (AppendFileLine writes "?" for them), each once.
void AppendCharactersNotHeld(int row, QString& missing);

/*
 * Carries out the datasheet commands on Data.grdResults and the data file. For sorting, KeyOf
 * turns each cell into a SortKey of kind number, date, time, text or empty, and CompareKeys orders
 * those keys. SortGrid builds the keys once per sort and keeps the column and direction in
 * GridCmd. Comment edits and row deletions change the grid, or remove the data line, and then
 * rewrite the data file. The export commands pass their selection to ExportGrid.
 */
#include "data/GridCommands.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <vector>

#include "seams/Services.h"
#include "data/DataFile.h"
#include "data/DataGlobals.h"
#include "data/DataLine.h"
#include "data/Datasheet.h"
#include "data/FileCharacters.h"
#include "params/TextCodec.h"

GridCommandGlobals GridCmd;

namespace {

// Kinds in their sort order across kinds.
enum class Kind { Number, Date, Time, Text, Empty };

struct SortKey {
    Kind kind = Kind::Empty;
    double number = 0;
    std::array<long long, 3> parts{};  // date or time fields, most significant first
    QString text;
};

// Runs of digits separated by `sep`: at most three, each at most nine digits.
int DigitParts(QStringView s, QChar sep, std::array<long long, 3>& parts,
               std::array<int, 3>& widths) {
    // Returns the part count, 1 to 3, or 0 when the text is not of this form. Only ASCII digits
    // count, and an empty run (as in "12:" or ":5") or a fourth part fails. "24/03/15" with '/'
    // gives parts 24, 3, 15.
    int count = 0;
    qsizetype i = 0;
    for (;;) {
        if (count == 3)
            return 0;
        long long value = 0;
        int width = 0;
        for (; i < s.size() && s[i].isDigit() && s[i].unicode() < 128; ++i, ++width) {
            if (width == 9)
                return 0;  // too long a run: also before its value could overflow
            value = value * 10 + (s[i].unicode() - '0');
        }
        if (width == 0)
            return 0;
        parts[size_t(count)] = value;
        widths[size_t(count++)] = width;
        if (i == s.size())
            return count;
        if (s[i] != sep)
            return 0;
        ++i;
    }
}

// "yy/mm/dd" as the program writes dates, or with a four-digit year; a
// two-digit year below 30 is in this century.
bool AsDate(QStringView s, SortKey& key) {
    std::array<int, 3> widths{};
    if (DigitParts(s, u'/', key.parts, widths) != 3 || (widths[0] != 2 && widths[0] != 4) ||
        widths[1] > 2 || widths[2] > 2)
        return false;
    // Month and day are not range-checked. "29/01/05" becomes year 2029 and "30/01/05" year 1930.
    if (widths[0] == 2)
        key.parts[0] += key.parts[0] < 30 ? 2000 : 1900;
    key.kind = Kind::Date;
    return true;
}

// "hh:mm:ss", "hh:mm", and the automatic mode's "loop:index".
bool AsTime(QStringView s, SortKey& key) {
    std::array<int, 3> widths{};
    const int count = DigitParts(s, u':', key.parts, widths);
    // Any part may be up to nine digits wide. "10:30" leaves the third part 0, so it sorts equal
    // to "10:30:00" and before "10:30:01".
    if (count < 2)
        return false;
    key.kind = Kind::Time;
    return true;
}

SortKey KeyOf(const QString& cell, bool asText) {
    SortKey key;
    const QString s = cell.trimmed();
    if (s.isEmpty())
        return key;
    if (!asText) {
        if (IsNumberText(QStringView(s))) {
            QString number = s;
            // A d or D is read as the exponent mark: "1.5d3" becomes 1500.
            number.replace(u'd', u'e').replace(u'D', u'e');
            key.kind = Kind::Number;
            key.number = number.toDouble();
            return key;
        }
        if (AsDate(s, key) || AsTime(s, key))
            return key;
    }
    // Any other text keeps its trimmed form, so surrounding spaces never affect the order.
    key.kind = Kind::Text;
    key.text = s;
    return key;
}

int Sign(long long v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

int CompareKeys(const SortKey& a, const SortKey& b) {
    // Kinds compare in enum order: every number before every date, and empty cells after
    // everything else.
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    switch (a.kind) {
        case Kind::Number:
            return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
        case Kind::Date:
        case Kind::Time:
            for (size_t i = 0; i < a.parts.size(); ++i)
                if (a.parts[i] != b.parts[i])
                    return Sign(a.parts[i] - b.parts[i]);
            return 0;
        case Kind::Text: {
            // Texts that are equal when case is ignored are ordered by case, so "abc" and "ABC"
            // never compare equal.
            const int folded = a.text.compare(b.text, Qt::CaseInsensitive);
            return folded != 0 ? folded : a.text.compare(b.text, Qt::CaseSensitive);
        }
        case Kind::Empty:
            return 0;
    }
    return 0;
}

QString LineNumberText(int row) {
    // This is empty for the header rows and for rows past the end, which DeleteDataRow takes as
    // nothing to delete.
    return row >= 2 && row < Data.grdResults.Rows() ? Data.grdResults.TextMatrix(row, 0)
                                                    : QString();
}

QString Quoted(const QString& text) {
    return "\"" + text + "\"";
}

bool FirstDeleteQuestion(const QString& lineNumber) {
    const QString message =
        "It is not a good idea to delete a row since all information in it will be lost. "
        "As an alternative you could add a comment to this row to "
        "remind you to ignore the data later.\r\r"
        "Are you sure you want to delete row " +
        lineNumber + "?";
    // Yes is the second button, which returns 2, so any other answer keeps the row.
    return Go(message, {"&No", "&Yes"}, Mb::Question, "DELETE ROW") == 2;
}

bool ConfirmDelete(const QString& lineNumber, int row) {
    const QString message = "Row " + lineNumber + " contains:\r\r" +
                            Data.grdResults.RowCells(row).join(QStringLiteral(", ")) +
                            "\r\rConfirm that you want to delete this row.";
    return Go(message, {"Con&firm", "&Cancel"}, Mb::Exclamation, "DELETE ROW") == 1;
}

}  // namespace

int CompareCells(QStringView a, QStringView b, bool asText) {
    return CompareKeys(KeyOf(a.toString(), asText), KeyOf(b.toString(), asText));
}

void SortGrid(int col) {
    DatasheetGrid& grid = Data.grdResults;
    // With no data rows or a column out of range, the sort direction is left as it was.
    if (DataRowCount() == 0 || col < 0 || col >= grid.Cols())
        return;
    if (col == GridCmd.SortCol) {
        GridCmd.SortAscending = !GridCmd.SortAscending;
    } else {
        GridCmd.SortCol = col;
        GridCmd.SortAscending = true;
    }
    // One key per row, made once: a large sheet is sorted without parsing
    // each cell again at every comparison.
    const bool asText = col >= Data.CommentCol;
    // The vector is sized for all rows so grid indices index it directly; rows 0 and 1 stay Empty
    // and are never compared.
    std::vector<SortKey> keys(size_t(grid.Rows()));
    for (int r = 2; r < grid.Rows(); ++r)
        keys[size_t(r)] = KeyOf(QString::fromUtf8(grid.CellUtf8(r, col)), asText);
    const bool ascending = GridCmd.SortAscending;
    grid.SortDataRows([&](int a, int b) {
        const int order = CompareKeys(keys[size_t(a)], keys[size_t(b)]);
        // Descending flips the test instead of the sort, so equal keys keep their grid order
        // either way, and empty cells come first.
        return ascending ? order < 0 : order > 0;
    });
}

bool IsEditableCell(int row, int col) {
    return col == Data.CommentCol && row >= 2 && row < Data.grdResults.Rows();
}

bool CommentFitsDataFile(const QString& text) {
    const QString missing = CharactersTheDataFileRefuses(text);
    if (missing.isEmpty())
        return true;
    const QString charset = Data.Encoding == FileEncoding::Utf8 ? QStringLiteral("UTF-8")
                                                                : QStringLiteral("Windows-1252");
    MsgBox("The data file is written in the " + charset +
               " character set, which can not hold\r"
               "these characters of the comment: " +
               CharactersForMessage(missing) +
               "\r"
               "Please write the comment without them.",
           Mb::Exclamation, QStringLiteral("CHARACTER NOT ALLOWED"));
    return false;
}

bool EndCommentEdit(int row, const QString& text) {
    // Passing the comment column makes this a check of the row alone: a header row, or a row past
    // the end, ends the edit with nothing to do.
    if (!IsEditableCell(row, Data.CommentCol))
        return true;
    DatasheetGrid& grid = Data.grdResults;
    if (grid.TextMatrix(row, Data.CommentCol) == text)
        return true;
    if (!CommentFitsDataFile(text))
        return false;
    grid.SetTextMatrix(row, Data.CommentCol, text);
    FitColumns(Data.CommentCol, false);
    // The result is the rewrite's; when it is false, the new comment stays in the grid.
    return RewriteDataFile();
}

void HideColumn(int col) {
    Data.grdResults.SetColWidth(col, 0);
}

void UnhideAllColumns() {
    DatasheetGrid& grid = Data.grdResults;
    for (int c = 0; c < grid.Cols(); ++c) {
        if (!grid.ColHidden(c))
            continue;
        // 16 twips is the narrowest width not counted as hidden; FitColumns then sets the width
        // from the column's contents.
        grid.SetColWidth(c, DatasheetGrid::HiddenWidth);
        FitColumns(c, true);
    }
}

bool DeleteDataRow(int row) {
    const QString lineNumber = LineNumberText(row);
    if (lineNumber.isEmpty())
        return false;
    if (!FirstDeleteQuestion(lineNumber))
        return false;
    // The row is looked up again by its line number, and the confirmation shows the cells of the
    // row that was found.
    const int found = FindLineRow(lineNumber.toInt());
    if (found < 0) {
        MsgBox(QStringLiteral("Sorry! Row not found in mnuGridDel_Click\r"
                              "Please report this error to Korvane"),
               Mb::Information, QStringLiteral("BUG ENCOUNTERED!"));
        return false;
    }
    if (!ConfirmDelete(lineNumber, found))
        return false;
    // The rewrite's result does not change the answer: it is true once the line is removed.
    RemoveDataLine(lineNumber.toInt());
    RewriteDataFile();
    return true;
}

GridMenuCaptions PopupMenuCaptions(int row, int col) {
    const DatasheetGrid& grid = Data.grdResults;
    const QString lineNumber = grid.TextMatrix(row, 0);
    const QString header = Quoted(grid.TextMatrix(0, col));
    GridMenuCaptions captions;
    // Rows 0 and 1 get a caption without a number, while the delete caption uses column 0's text
    // for any row. The & marks each caption's access key.
    captions.comment =
        row >= 2 ? "&Edit comment for row " + lineNumber : QStringLiteral("&Edit comment");
    captions.sort = "&Sort column " + header;
    captions.hide = "&Hide column " + header;
    captions.fit = "&Fit width of column " + header;
    captions.del = "&Delete row " + lineNumber;
    return captions;
}

void CopySelectionToClipboard(const GridSelection& selection) {
    // Cancel is allowed here, and a tab delimiter never opens a dialog.
    ExportGrid(ExportSource::SelectedCells, QStringLiteral("\t"), false, false, true, selection);
}

void ExportDataCommand(ExportSource source, bool toFile, const GridSelection& selection) {
    ExportGrid(source, toFile ? QStringLiteral(",") : QStringLiteral("\t"), GridCmd.IncludeHeaders,
               false, true, selection);
}

/*
 * Sets up the datasheet grid from the current program layout and keeps its row and width
 * bookkeeping. Rows 0 and 1 hold the header and the column numbers; data rows start at row 2, with
 * their line number in column 0. Column widths come from the comma list in Param.GridColWidths and
 * go back out through ColWidthsString. Fitting measures stored cell text with the view.
 * InitDatasheet sets Data.NumCols and the other column indexes that the remaining functions rely
 * on.
 */
#include "data/Datasheet.h"

#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "seams/Services.h"
#include "data/DataGlobals.h"
#include "data/DataLine.h"
#include "program/DatasheetLayout.h"
#include "data/DatasheetView.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"

namespace {

constexpr int kFallbackWidth = 800;
constexpr int kFitMargin = 100;
constexpr int kMaxFitWidth = 10000;

// The leading whole number of an item, as the stored list is hand-editable.
int WidthOf(const QString& item) {
    // Only the leading digits after trimming count: "1200x" gives 1200 and "x" gives 0. Values are
    // capped at 1,000,000.
    const QString t = item.trimmed();
    qsizetype digits = 0;
    while (digits < t.size() && t[digits].isDigit()) ++digits;
    return std::min(t.left(digits).toInt(), 1000000);
}

QStringList StoredWidths() {
    QStringList items = Param.GridColWidths.split(u',');
    // A list with the wrong count is replaced by the parameter's reset value, with a message,
    // before use.
    if (items.size() != Data.NumCols) {
        ResetSingleParameter(QStringLiteral("GridColWidths"));
        MsgBox(QStringLiteral("Reseting GridColWidths"), Mb::Information);
        items = Param.GridColWidths.split(u',');
    }
    return items;
}

bool LineNumberOf(int row, int& number) {
    bool ok = false;
    // Column 0 must parse as a whole number; an empty or text cell gives false.
    number = Data.grdResults.CellUtf8(row, 0).toInt(&ok);
    return ok;
}

void Widen(int col, int textTwips, bool force) {
    DatasheetGrid& grid = Data.grdResults;
    // Example: text 1500 twips wide needs 1600, and text 12000 wide is held to 10000. Without
    // force, a column is only ever widened.
    const int need = std::min(textTwips + kFitMargin, kMaxFitWidth);
    if (force || need > grid.ColWidth(col))
        grid.SetColWidth(col, need);
}

}  // namespace

void InitDatasheet() {
    const DatasheetLayout& layout = CurrentDatasheetLayout();
    Data.NumCols = layout.NumCols;
    Data.NumCheckedCols = layout.NumCheckedCols;
    Data.DateCol = layout.DateCol;
    Data.CommentCol = layout.CommentCol;
    Data.ParamCol = layout.ParamCol;
    DatasheetGrid& grid = Data.grdResults;
    // When the batch ends, the view gets one reset.
    DatasheetGrid::Batch batch(grid);
    // Setting zero rows first drops every old row and the text pool, so the two rows made next
    // start empty.
    grid.SetRows(0);
    grid.SetCols(Data.NumCols);
    grid.SetRows(2);

    // The header goes through the line parser, and its words fail the numeric checks; CorruptCount
    // is reset afterwards so they are not counted.
    ParseDataLine(layout.HeaderText);
    PutFieldsInRow(0);
    Data.CorruptCount = 0;

    const QStringList widths = StoredWidths();
    // StoredWidths has already replaced a list of the wrong length, so this shows only when the
    // reset value is short too. The missing columns then get 800.
    if (widths.size() < Data.NumCols)
        MsgBox(
            "ColWidths has the wrong number of items: expecting " + QString::number(Data.NumCols),
            Mb::Information);
    for (int c = 0; c < Data.NumCols; ++c) {
        grid.SetColWidth(c, c < widths.size() ? WidthOf(widths[c]) : kFallbackWidth);
        grid.SetTextMatrix(1, c, QString::number(c));
        grid.SetFixedAlignment(c, CellAlign::Centre);
        grid.SetColAlignment(c, CellAlign::Right);
    }
    grid.SetColAlignment(Data.CommentCol, CellAlign::Left);
    // With a parameter column, the column after the comment column is left-aligned too.
    if (Data.ParamCol != 0)
        grid.SetColAlignment(Data.CommentCol + 1, CellAlign::Left);
    DataView().ScrollToEnd();
}

QString ColWidthsString() {
    const DatasheetGrid& grid = Data.grdResults;
    // Empty when the grid does not match the layout, so no list of the wrong length comes out.
    if (grid.Cols() != Data.NumCols || grid.Cols() == 0)
        return QString();
    QStringList items;
    for (int c = 0; c < grid.Cols(); ++c) items << QString::number(grid.ColWidth(c));
    return items.join(u',');
}

void FitColumns(int column, bool force) {
    DatasheetGrid& grid = Data.grdResults;
    const int first = column < 0 ? 0 : column;
    const int last = column < 0 ? grid.Cols() - 1 : std::min(column, grid.Cols() - 1);
    // A column past the last one leaves nothing to fit.
    if (first > last)
        return;
    DatasheetView& view = DataView();
    std::vector<int> widest(size_t(grid.Cols()), 0);
    for (int r = 0; r < grid.Rows(); ++r) {
        ForEachStoredCell(grid.StoredRow(r), [&](int c, QByteArrayView cell) {
            // Empty cells are not measured, so with force a column holding no text gets just the
            // 100-twip margin.
            if (c < first || c > last || cell.isEmpty() || grid.ColHidden(c))
                return;
            widest[size_t(c)] =
                std::max(widest[size_t(c)], view.TextWidthTwips(QString::fromUtf8(cell)));
        });
    }
    for (int c = first; c <= last; ++c)
        if (!grid.ColHidden(c))
            Widen(c, widest[size_t(c)], force);
}

void FitColumnsToRow(int row) {
    DatasheetGrid& grid = Data.grdResults;
    DatasheetView& view = DataView();
    ForEachStoredCell(grid.StoredRow(row), [&](int c, QByteArrayView cell) {
        if (c < grid.Cols() && !cell.isEmpty() && !grid.ColHidden(c))
            Widen(c, view.TextWidthTwips(QString::fromUtf8(cell)), false);
    });
}

int DataRowCount() {
    // Rows 0 and 1 are not data.
    return std::max(Data.grdResults.Rows() - 2, 0);
}

int FindLineRow(int lineNumber) {
    // The search starts at row 2, because row 1 holds "0" in column 0 and would match line number
    // 0.
    for (int r = 2; r < Data.grdResults.Rows(); ++r) {
        int number = 0;
        if (LineNumberOf(r, number) && number == lineNumber)
            return r;
    }
    return -1;
}

bool RemoveDataLine(int lineNumber) {
    const int row = FindLineRow(lineNumber);
    if (row < 0)
        return false;
    DatasheetGrid& grid = Data.grdResults;
    grid.RemoveRow(row);
    // Renumbered where the numbers stand: one report for the column, not one
    // per row of a sheet that may hold a million.
    DatasheetView* const view = grid.View();
    grid.SetView(nullptr);
    // Sixteen bytes hold any int in decimal, sign and NUL included.
    char text[16];
    for (int r = 2; r < grid.Rows(); ++r) {
        int number = 0;
        // Only numbers above the removed one move down; rows without a number are left as they
        // are.
        if (!LineNumberOf(r, number) || number <= lineNumber)
            continue;
        const int length = std::snprintf(text, sizeof text, "%d", number - 1);
        // Shortening in place works when the new number has no more digits, as from 100 to 99;
        // otherwise the whole row is stored again.
        if (!grid.ShortenFirstCell(r, QByteArrayView(text, length)))
            grid.SetTextMatrix(r, 0, QString::number(number - 1));
    }
    grid.SetView(view);
    if (view)
        view->CellsChanged(2, grid.Rows() - 1, 0);
    return true;
}

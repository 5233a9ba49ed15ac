/*
 * Builds and carries out the copy-special command over the results grid. Chosen column numbers are
 * filtered to real data columns, and rows come from the whole datasheet or from the selection
 * clipped to the data rows. The joined text goes to the clipboard. Data starts at grid row 2 and
 * column 1. After a copy, the choice is written both to Param.CopySpecialColumns and to the stored
 * settings.
 */
#include "data/ChosenColumnsCopy.h"

#include <QStringList>
#include <algorithm>

#include "seams/Services.h"
#include "data/DataGlobals.h"
#include "params/Parameters.h"
#include "program/Settings.h"

namespace {

bool IsDataColumn(int col) {
    return col >= 1 && col < Data.grdResults.Cols();
}

struct RowRange {
    // The defaults form an empty range, since last is below first.
    int first = 2;
    int last = 1;  // empty when last < first
};

RowRange SelectedDataRows(const GridSelection& s) {
    RowRange range;
    // A selection with row2 below 0 and row1 at 0 counts as nothing selected.
    if (s.row2 < 0 && s.row1 == 0)
        return range;  // nothing selected
    // The selection may run either way. On a 10-row grid, rows 5 to 0 give 2 to 5, shown to the
    // person as rows 1 to 4.
    range.first = std::max(2, std::min(s.row1, s.row2));
    range.last = std::min(Data.grdResults.Rows() - 1, std::max(s.row1, s.row2));
    return range;
}

}  // namespace

CopySpecialChoice StoredCopySpecialColumns() {
    CopySpecialChoice columns{};
    for (size_t i = 0; i < columns.size(); ++i) {
        const int col = Param.CopySpecialColumns[i];
        // A stored number outside the grid's data columns becomes 0.
        columns[i] = IsDataColumn(col) ? col : 0;
    }
    return columns;
}

bool SelectionHasDataRows(const GridSelection& selection) {
    const RowRange range = SelectedDataRows(selection);
    return range.last >= range.first;
}

QString CopySpecialRowsCaption(const GridSelection& selection) {
    const RowRange range = SelectedDataRows(selection);
    if (range.last < range.first)
        return QStringLiteral("(no rows selected)");
    // Rows are counted as the person sees them: the first data row is 1.
    if (range.first == range.last)
        return "Copy selected columns from row " + QString::number(range.first - 1) + " only";
    return "Copy selected columns from rows " + QString::number(range.first - 1) + " to " +
           QString::number(range.last - 1);
}

QString CopySpecialText(const CopySpecialChoice& columns, bool selectedRowsOnly,
                        const GridSelection& selection) {
    const DatasheetGrid& grid = Data.grdResults;
    // With no selection restriction, the range covers rows 2 to Rows()-1. With no data rows the
    // range is empty and the text is empty.
    RowRange range{2, grid.Rows() - 1};
    if (selectedRowsOnly)
        range = SelectedDataRows(selection);
    QStringList lines;
    for (int r = range.first; r <= range.last; ++r) {
        QStringList cells;
        // Unchosen or out-of-range column numbers are skipped, so a row can have fewer than five
        // cells; a column chosen twice appears twice.
        for (int col : columns)
            if (IsDataColumn(col))
                cells << grid.TextMatrix(r, col);
        lines << cells.join(u'\t');
    }
    return lines.join(QStringLiteral("\r\n"));
}

bool CopySpecial(const CopySpecialChoice& columns, bool selectedRowsOnly,
                 const GridSelection& selection) {
    // IsDataColumn serves directly as the predicate, so a choice made only of zeros or stale
    // numbers is refused.
    if (std::none_of(columns.begin(), columns.end(), IsDataColumn)) {
        MsgBox(QStringLiteral("No columns were selected for copying."), Mb::Exclamation,
               QStringLiteral("NO DATA COPIED TO CLIPBOARD"));
        return false;
    }
    Svc().dialogs->SetClipboardText(CopySpecialText(columns, selectedRowsOnly, selection));
    MsgBox(QStringLiteral("Data successfully copied to clipboard"), Mb::Information,
           QStringLiteral("COPY SPECIAL FINISHED"));
    // Saved as CopySpecialColumn1 to CopySpecialColumn5, with invalid numbers stored as 0.
    for (size_t i = 0; i < columns.size(); ++i) {
        const int col = IsDataColumn(columns[i]) ? columns[i] : 0;
        Param.CopySpecialColumns[i] = int16_t(col);
        SaveSettingValue(true, "CopySpecialColumn" + QString::number(i + 1), QString::number(col));
    }
    return true;
}

/*
 * Adds one result row to the results grid, numbers it, advances the specimen count and tells the
 * data windows, then appends the row to the data file, offering an export of that row when the
 * file did not take it.
 */
#include "tension/OneRowReport.h"

#include "data/DataFile.h"
#include "data/DataFileWindows.h"
#include "data/DataGlobals.h"
#include "data/DatasheetView.h"
#include "params/Parameters.h"

void ReportOneRow(const QStringList& cells, BreakReport& report) {
    DatasheetGrid& grid = Data.grdResults;
    const int row = grid.AddRow();
    grid.SetRowCells(row, QStringList{QString::number(row - 1)} + cells);
    ++Param.SpecimenCount;
    DataWindows().SpecimenCountChanged();
    report.rows = 1;
    report.rowsInFile = AppendResultRows(row, row);
    if (report.rowsInFile < report.rows)
        report.exportedTo = OfferExportOfUnwrittenRows(1, 1);
}

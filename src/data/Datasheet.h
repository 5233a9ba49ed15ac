#pragma once
// The datasheet as a whole: setting it up for the program type, column
// widths, and the row bookkeeping the grid's commands share.

#include <QString>

// Sets up the grid: layout of the program type, header row, column-number
// row, the stored column widths and the alignments. Called once at start-up.
void InitDatasheet();

// Widens columns to their contents, measured by the view: one column, or all
// when `column` is negative. Hidden columns are left alone. With `force` a
// column gets exactly the width it needs; without, it is only widened.
void FitColumns(int column, bool force);
// Widens the columns that one row's cells need. After each new row this is
// what fitting every column without force comes to, since the rows before
// it were fitted as they came, without measuring the whole sheet each time.
void FitColumnsToRow(int row);

// Data rows in the grid (rows 2 and up).
int DataRowCount();
// The grid row whose column 0 holds the line number; -1 when there is none.
int FindLineRow(int lineNumber);
// Removes the row of that line number and closes the gap in the numbering
// (every larger line number goes down by one). The file is not touched; the
// caller rewrites it. False when no row has the number.
bool RemoveDataLine(int lineNumber);

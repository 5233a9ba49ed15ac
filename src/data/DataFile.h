#pragma once
// The data file behind the datasheet: opening and reading it into the grid,
// appending each new result, and rewriting it after an edit.

#include <QString>

#include "params/SafeFile.h"  // BackupFileName

// Opens (creating it when missing) and reads a data file into the grid, with
// every check of a wrong or damaged file. True when the grid now shows this
// file and new results will be appended to it. When the file is refused, the
// grid and the data file name are what they were before (or both cleared,
// when the person chose to clear the table). Before reading, what
// interrupted rewrites left beside the file is removed, and an unfinished
// last line (no line end) is moved into NAME.unfinished beside it. No
// specimen number of the file or of a line set aside is given again.
bool file2grd(const QString& fileName);

// Writes the grid's last row to the end of the data file; the row is on the
// disk when this returns true. On failure the person is told and offered the
// export of the datasheet; the grid row stays either way.
bool AppendResultRow();

// Appends grid rows `first` to `last` to the end of the data file in order,
// stopping at the first that fails: a row must not follow a missing one.
// Nobody is told; returns how many of the rows are on the disk.
int AppendResultRows(int first, int last);
// Tells the person that `unwritten` of the `rows` results just added are not
// in the data file, and offers the export of the datasheet. The file of an
// export that then went out holding every row; empty when none did.
QString OfferExportOfUnwrittenRows(int unwritten, int rows);

// Rewrites the whole data file from the grid, in line-number order, keeping
// the old file as the backup. A complete data file stands under its name
// throughout; on failure the old file is left as it was and the person is
// told. The file keeps its encoding: characters it can not hold would become
// "?", so the person is asked first, and on No nothing is written (false).
bool RewriteDataFile();

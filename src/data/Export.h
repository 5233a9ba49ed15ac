#pragma once
// The datasheet leaving the program: to the clipboard tab-delimited, or to a
// file comma-delimited and quoted as in the data file. Save-as is an export
// of the whole datasheet whose file then becomes the data file.

#include <QString>
#include <functional>

enum class ExportSource { WholeDatasheet = 0, VisibleColumns = 1, SelectedCells = 2 };

// The grid's selected rectangle (inclusive, any corner order).
struct GridSelection {
    int row1 = 0;
    int col1 = 0;
    int row2 = -1;
    int col2 = -1;
};

// Calls `line` with each exported line, without its line end: the header row
// first when `includeHeaders`, then the data rows in grid order. Columns: all
// for the whole datasheet, otherwise the visible ones (of the selection for
// the selected cells). Cells are quoted only for the "," delimiter.
void ForEachExportLine(ExportSource source, const QString& delimiter, bool includeHeaders,
                       const GridSelection& selection,
                       const std::function<void(const QString& line)>& line);
// All exported lines, each ended by CR LF.
QString ExportText(ExportSource source, const QString& delimiter, bool includeHeaders,
                   const GridSelection& selection = {});

// Exports to the clipboard (tab delimiter) or to a file the person chooses
// ("," delimiter). A save-as writes the whole datasheet with its headers and
// makes the file the data file; with `cancelAllowed` false a cancel is not
// accepted ("DATA HAVE NOT BEEN SAVED") and the dialog opens again. True when
// the text went out.
bool ExportGrid(ExportSource source, const QString& delimiter, bool includeHeaders, bool saveAs,
                bool cancelAllowed, const GridSelection& selection = {});

// Save-as of the datasheet; `mustSave` refuses a cancel.
bool SaveDatasheetAs(bool mustSave);

// The exports to a file that held every data row (the whole datasheet or
// its visible columns): how many went out, and the last one's file. Whoever
// offers an export after a failed write learns from it whether the rows
// reached a file after all.
struct CompleteExports {
    int count = 0;
    QString lastFile;
};
const CompleteExports& CompleteFileExports();

#pragma once
// Copy special: chosen datasheet columns in a chosen order, of every data
// row or only of the selected ones, to the clipboard tab-delimited. The
// choice is remembered for the next time.

#include <QString>
#include <array>

#include "data/Export.h"

// Up to five grid column numbers in output order; 0 is "[nothing]".
using CopySpecialChoice = std::array<int, 5>;

// The stored choice, with numbers outside the datasheet read as nothing.
CopySpecialChoice StoredCopySpecialColumns();

// Describes the data rows in the selection, for the "selected region"
// option: "(no rows selected)" or the first and last row of the region.
QString CopySpecialRowsCaption(const GridSelection& selection);
// True when the selection holds at least one data row.
bool SelectionHasDataRows(const GridSelection& selection);

// The text copied: the chosen cells of each row joined by tabs, the rows by
// CR LF.
QString CopySpecialText(const CopySpecialChoice& columns, bool selectedRowsOnly,
                        const GridSelection& selection);

// The copy command: refuses an empty choice ("NO DATA COPIED TO
// CLIPBOARD"); otherwise copies, tells the person and stores the choice.
// False when nothing was copied (the window then stays open).
bool CopySpecial(const CopySpecialChoice& columns, bool selectedRowsOnly,
                 const GridSelection& selection);

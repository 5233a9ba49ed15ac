#pragma once
// The columns of the running program type's datasheet: how many there are
// (counting the fixed line-number column 0), which hold the comment, the
// experiment parameters and the date, how many are checked for numbers when
// a file is read, and the header line the program writes.

#include <QString>

struct DatasheetLayout {
    int NumCols = 16;
    int CommentCol = 14;
    int ParamCol = 15;  // 0 = no parameter column
    int DateCol = 12;
    int NumCheckedCols = 13;
    // Header cells of columns 1 to NumCols - 1 joined by ","; read with the
    // data-line parser, so blanks around a cell do not matter.
    QString HeaderText;
    // Only the bend datasheet knows the older layout without the nominal
    // stress-rate column, and offers to import it.
    bool ImportsOldFormat = false;
};

// The layout of the running program type (Prog's type flags).
const DatasheetLayout& CurrentDatasheetLayout();

// How many columns the running type's datasheet has; the parameter table
// bounds the copy-special column numbers by it before the datasheet exists.
inline int DatasheetColumnCount() {
    return CurrentDatasheetLayout().NumCols;
}

#pragma once
// The data file module's program-wide state.

#include <QString>

struct DataGlobals {
    // Folder the open and save dialogs start in; empty until first chosen.
    QString DataDirectory;
};

extern DataGlobals Data;

// The datasheet's column widths in twips joined by ","; empty when the grid
// does not have its full set of columns.
QString ColWidthsString();

#pragma once
// The data file module's program-wide state: the datasheet grid, its layout,
// the fields of the line being read or written, and the reading flags.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "data/DatasheetGrid.h"
#include "params/TextCodec.h"

class DataFileWindows;

struct DataGlobals {
    // Folder the open and save dialogs start in; empty until first chosen.
    QString DataDirectory;

    // The datasheet (the grid the main window shows as grdResults).
    DatasheetGrid grdResults;

    // Layout of the datasheet, set by InitDatasheet for the program type.
    int NumCols = 16;         // grid columns including the fixed column 0
    int CommentCol = 14;      // the free-text comment column
    int ParamCol = 15;        // the experiment-parameter column (0: none)
    int DateCol = 12;         // the date column
    int NumCheckedCols = 13;  // columns 1 to this are checked for numbers when read

    // The fields of one line: field c belongs to grid column c; 0 is unused.
    std::array<QString, 21> Fields;
    // Doubtful items, or mismatching header cells, depending on the phase.
    int16_t CorruptCount = 0;
    // An old-format file was imported; stays set for the rest of the run.
    bool ImportMode = false;
    // Reading stopped before the end of the file (too many doubtful items):
    // the grid holds only the file's first part and must never be written
    // back over the whole file.
    bool PartialRead = false;
    // The data file's encoding, kept when it is appended to or rewritten.
    FileEncoding Encoding = FileEncoding::Windows1252;

    // What the windows show of the data file; not owned. Null shows nothing.
    DataFileWindows* Windows = nullptr;
};

extern DataGlobals Data;

// The datasheet's column widths in twips joined by ","; empty when the grid
// does not have its full set of columns. Saved at shut-down.
QString ColWidthsString();

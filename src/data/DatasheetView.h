#pragma once
// What the datasheet tells the window that shows its cells. The grid widget
// implements it; with none attached (tests, the console front end) the
// defaults below stand in. Notifications come after the model has changed.
//
// The datasheet only reports here; what else the windows show of the data
// file (its name, the next specimen number, the export window) goes through
// DataFileWindows, which is the windows' business.

#include <QString>

class DataFileWindows;

class DatasheetView {
public:
    virtual ~DatasheetView() = default;

    // Rows were replaced, cleared, reordered or the columns changed: re-read
    // everything.
    virtual void GridReset() {}
    virtual void RowsAppended(int /*first*/, int /*count*/) {}
    virtual void RowsRemoved(int /*first*/, int /*count*/) {}
    virtual void CellChanged(int /*row*/, int /*col*/) {}
    // The cells of one column in rows `firstRow` to `lastRow` changed.
    virtual void CellsChanged(int /*firstRow*/, int /*lastRow*/, int /*col*/) {}
    virtual void ColumnWidthChanged(int /*col*/) {}
    // Bring the last row and column 1 into view.
    virtual void ScrollToEnd() {}

    // Width of `text` in the main window's font, in twips. Without a window
    // a character counts as 7 pixels of 15 twips.
    virtual int TextWidthTwips(const QString& text) { return int(text.size()) * 105; }
};

// The view attached to the datasheet grid, or the defaults when none is.
DatasheetView& DataView();

// The windows attached to the data file module (Data.Windows), or, when
// none are, windows that show nothing.
DataFileWindows& DataWindows();

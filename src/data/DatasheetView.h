#pragma once
// What the datasheet needs of the window that shows it. The grid widget
// implements it; with none attached (tests, the console front end) the
// defaults below stand in. Notifications come after the model has changed.

#include <QString>

class DatasheetView {
public:
    virtual ~DatasheetView() = default;

    // Rows were replaced, cleared, reordered or the columns changed: re-read
    // everything.
    virtual void GridReset() {}
    virtual void RowsAppended(int /*first*/, int /*count*/) {}
    virtual void RowsRemoved(int /*first*/, int /*count*/) {}
    virtual void CellChanged(int /*row*/, int /*col*/) {}
    virtual void ColumnWidthChanged(int /*col*/) {}
    // Bring the last row and column 1 into view.
    virtual void ScrollToEnd() {}

    // Width of `text` in the main window's font, in twips. Without a window
    // a character counts as 7 pixels of 15 twips.
    virtual int TextWidthTwips(const QString& text) { return int(text.size()) * 105; }

    // The main window shows the current data file name (Param.DataFileName).
    virtual void ShowDataFileName() {}
    // The main window's specimen box shows Param.SpecimenCount.
    virtual void ShowSpecimenCount() {}
    // Opens the export window modally. Without a window the whole datasheet
    // is offered for export to a file.
    virtual void ShowExportWindow();
};

// The view attached to the datasheet grid, or the defaults when none is.
DatasheetView& DataView();

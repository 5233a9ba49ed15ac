#pragma once
// The datasheet grid on the main window. It shows Data.grdResults (the
// headers as the column headers, then the column-number row and the data
// rows, with the line numbers in the fixed column 0), keeps the column
// widths in step with the grid's twips, and turns the mouse and keys into
// the datasheet's commands: the comment edit box txtEdit, sorting by a
// double click on a header, Ctrl+C, and the pop-up menu.

#include <QTableView>
#include <functional>

#include "data/DatasheetView.h"
#include "data/Export.h"

class DatasheetModel;
class QLineEdit;

class grdResults : public QTableView, public DatasheetView {
    Q_OBJECT
public:
    // Widths are kept in twips, 15 to the pixel.
    static constexpr int TwipsPerPixel = 15;

    explicit grdResults(QWidget* parent = nullptr);
    ~grdResults() override;

    QLineEdit* txtEdit = nullptr;

    // The selected rectangle in grid rows and columns (the current cell when
    // nothing is selected).
    GridSelection Selection() const;
    // The table cell of a grid cell.
    QModelIndex IndexOf(int gridRow, int col) const;

    // Starts editing the comment of the grid row when `col` is the comment
    // column of a data row; `firstKey` replaces the text when it is a
    // printable character, otherwise the cell's text is kept.
    void StartEdit(int gridRow, int col, const QString& firstKey);
    // Ends an edit in progress, writing the comment to the data file.
    void EndEdit();
    // Drops an edit in progress, leaving the comment as it was.
    void CancelEdit();
    bool Editing() const { return editing_; }

    // Widens the columns where the headers or the latest rows need it
    // (never narrows, hidden columns stay hidden).
    void FitToLatestRows();

    // The "Data sheet" menu's commands, on the cell of the last right click.
    void mnuGridCopy_Click();
    void mnuGridComment_Click();
    void mnuGridSort_Click();
    void mnuGridHide_Click();
    void mnuGridUnhide_Click();
    void mnuGridFit_Click();
    void mnuGridFitAll_Click();
    void mnuGridDel_Click();
    // Sorts by a column, as a double click on its header does.
    void SortColumn(int col);

    // DatasheetView
    void GridReset() override;
    void RowsAppended(int first, int count) override;
    void RowsRemoved(int first, int count) override;
    void CellChanged(int row, int col) override;
    void CellsChanged(int firstRow, int lastRow, int col) override;
    void ColumnWidthChanged(int col) override;
    void ScrollToEnd() override;
    int TextWidthTwips(const QString& text) override;

Q_SIGNALS:
    // A right click: the pop-up cell is set; the menu opens at `globalPos`.
    void PopupRequested(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyWidth(int col);
    void ApplyAllWidths();
    void UserResizedColumn(int col, int newSize);
    void HeaderContextMenu(const QPoint& pos);
    void PlaceEditBox();
    // Keys in txtEdit: Escape, Enter, Up and Down; true when handled.
    bool EditKey(int key);
    void MoveToDataRow(int gridRow);

    DatasheetModel* model_ = nullptr;
    bool editing_ = false;
    bool applyingWidths_ = false;
};

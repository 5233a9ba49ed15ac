#pragma once
// The datasheet grid as a Qt table: table row r is grid row r + 1 (the
// column-number row first, then the data rows), table column c is grid
// column c, and the headers of grid row 0 are the table's column headers.
// Column 0 (the line numbers) and the column-number row are drawn like
// headers, as fixed cells.
//
// The grid reports its changes after making them, and some (a file being
// replaced) without a report at all, so the table keeps its own row and
// column counts, moves them only with a report, and reads every cell with
// a bounds check.

#include <QAbstractTableModel>

class DatasheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasheetModel(QObject* parent = nullptr);

    static int GridRow(int tableRow) { return tableRow + 1; }
    static int TableRow(int gridRow) { return gridRow - 1; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The grid's reports, in grid rows.
    void Reset();
    void RowsAppended(int first, int count);
    void RowsRemoved(int first, int count);
    void CellChanged(int row, int col);
    void CellsChanged(int firstRow, int lastRow, int col);

private:
    bool InStep() const;
    int rows_ = 0;  // table rows
    int cols_ = 0;
};

/*
 * Exposes the global results grid Data.grdResults to a view: grid row 0 becomes the horizontal
 * header, and grid row 1 and column 0 are drawn as fixed cells in button colours. The model caches
 * its row and column counts and changes them only in Reset and in the grid's change reports
 * RowsAppended and RowsRemoved. Those reports fall back to a full reset whenever the cached counts
 * would not match the grid. CellChanged and CellsChanged only repaint cells within the cached
 * size. No cell is editable through the view.
 */
#include "ui/DatasheetModel.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>

#include "data/DataGlobals.h"

namespace {

Qt::Alignment AlignmentOf(CellAlign align) {
    switch (align) {
        case CellAlign::Left:
            return Qt::AlignLeft | Qt::AlignVCenter;
        case CellAlign::Centre:
            return Qt::AlignCenter;
        case CellAlign::Right:
            // Right, and any value not listed, falls through to right alignment below.
            break;
    }
    return Qt::AlignRight | Qt::AlignVCenter;
}

// The grid's row 0 is the header, so the table has one row fewer; an empty grid gives zero rather
// than -1.
int GridTableRows() {
    return std::max(Data.grdResults.Rows() - 1, 0);
}

}  // namespace

DatasheetModel::DatasheetModel(QObject* parent) : QAbstractTableModel(parent) {
    rows_ = GridTableRows();
    cols_ = Data.grdResults.Cols();
}

int DatasheetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int DatasheetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_;
}

QVariant DatasheetModel::data(const QModelIndex& index, int role) const {
    const DatasheetGrid& grid = Data.grdResults;
    const int row = GridRow(index.row());
    const int col = index.column();
    if (row >= grid.Rows() || col >= grid.Cols())
        return QVariant();
    // Fixed cells are centred and painted in button colours whatever the column's own alignment.
    const bool fixed = row == 1 || col == 0;
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return grid.TextMatrix(row, col);
        case Qt::TextAlignmentRole:
            return int(AlignmentOf(fixed ? CellAlign::Centre : grid.ColAlignment(col)));
        case Qt::BackgroundRole:
            if (fixed)
                return QApplication::palette().button();
            return QVariant();
        case Qt::ForegroundRole:
            if (fixed)
                return QApplication::palette().buttonText();
            return QVariant();
        default:
            return QVariant();
    }
}

QVariant DatasheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const DatasheetGrid& grid = Data.grdResults;
    // Only horizontal headers come from the grid, from its row 0; vertical headers and
    // out-of-range sections get Qt's default.
    if (orientation != Qt::Horizontal || section >= grid.Cols() || grid.Rows() == 0)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return grid.TextMatrix(0, section);
    if (role == Qt::TextAlignmentRole)
        return int(AlignmentOf(grid.FixedAlignment(section)));
    return QVariant();
}

Qt::ItemFlags DatasheetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Comments are edited in the grid's own edit box, never by the view.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void DatasheetModel::Reset() {
    beginResetModel();
    rows_ = GridTableRows();
    cols_ = Data.grdResults.Cols();
    endResetModel();
}

// True when the grid and the table agree on the columns; otherwise a
// report is answered with a full reset.
bool DatasheetModel::InStep() const {
    return cols_ == Data.grdResults.Cols();
}

void DatasheetModel::RowsAppended(int first, int count) {
    const int tableFirst = std::max(TableRow(first), 0);
    const int tableCount = TableRow(first + count) - tableFirst;
    // The insert is applied step by step only when it starts at the cached end and leaves the
    // cached count equal to the grid's. Anything else, a column change included, resets the whole
    // model.
    if (!InStep() || tableFirst != rows_ || rows_ + tableCount != GridTableRows()) {
        Reset();
        return;
    }
    // Nothing to insert, for example when the report covers no table rows.
    if (tableCount <= 0)
        return;
    beginInsertRows(QModelIndex(), tableFirst, tableFirst + tableCount - 1);
    rows_ += tableCount;
    endInsertRows();
}

void DatasheetModel::RowsRemoved(int first, int count) {
    const int tableFirst = std::max(TableRow(first), 0);
    const int tableLast = TableRow(first + count) - 1;
    // The removed range must lie within the cached rows and leave exactly the grid's count;
    // otherwise the whole model resets.
    if (!InStep() || tableLast >= rows_ ||
        rows_ - (tableLast - tableFirst + 1) != GridTableRows()) {
        Reset();
        return;
    }
    if (tableLast < tableFirst)
        return;
    beginRemoveRows(QModelIndex(), tableFirst, tableLast);
    rows_ -= tableLast - tableFirst + 1;
    endRemoveRows();
}

void DatasheetModel::CellChanged(int row, int col) {
    // Row 0 is the header, so its change is reported as a header change of that column.
    if (row == 0) {
        Q_EMIT headerDataChanged(Qt::Horizontal, col, col);
        return;
    }
    const int tableRow = TableRow(row);
    // Cells outside the cached size are ignored.
    if (tableRow < 0 || tableRow >= rows_ || col < 0 || col >= cols_)
        return;
    const QModelIndex cell = index(tableRow, col);
    Q_EMIT dataChanged(cell, cell);
}

void DatasheetModel::CellsChanged(int firstRow, int lastRow, int col) {
    // Clamped to table rows: starting at grid row 1 skips the header, and the end is held to the
    // last cached row.
    const int first = std::max(TableRow(std::max(firstRow, 1)), 0);
    const int last = std::min(TableRow(lastRow), rows_ - 1);
    if (first > last || col < 0 || col >= cols_)
        return;
    Q_EMIT dataChanged(index(first, col), index(last, col));
}

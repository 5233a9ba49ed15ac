/*
 * Holds the datasheet's cells as one UTF-8 byte row per grid row, with cells joined by NUL, all in
 * a single pool that each row's offset and length point into. Most changes append the row's new
 * form to the pool and count the old bytes as unused. Compact rebuilds the pool once that waste is
 * large, so row offsets can change after any edit. Each change is reported to the attached view
 * when Reporting() allows. Batch counts nesting in batchDepth_, and the outermost batch sends one
 * reset when it ends.
 */
#include "data/DatasheetGrid.h"

#include <algorithm>
#include <numeric>

#include "data/DatasheetView.h"

namespace {

constexpr int kNewColumnWidth = 800;
// Unused pool text is reclaimed once it is both large and most of the pool.
constexpr qsizetype kCompactAbove = 1 << 20;

// The stored form of cells: UTF-8 joined by NUL; a NUL inside a cell, which
// would split it, becomes U+FFFD. Trailing empty cells are not stored.
QByteArray JoinCells(const QStringList& cells) {
    // Example: {"1", "a", "", ""} is stored as 1 NUL a, and a row of only empty cells is stored as
    // nothing.
    qsizetype count = cells.size();
    while (count > 0 && cells[count - 1].isEmpty()) --count;
    QByteArray stored;
    for (qsizetype c = 0; c < count; ++c) {
        if (c > 0)
            stored += '\0';
        QString cell = cells[c];
        cell.replace(QChar(0), QChar(0xFFFD));
        stored += cell.toUtf8();
    }
    return stored;
}

}  // namespace

void DatasheetGrid::SetRows(int count) {
    count = std::max(count, 0);
    const int before = Rows();
    if (count == before)
        return;
    // Rows cut off add their bytes to unused_; dropping to zero rows frees the whole pool at once.
    for (int r = count; r < before; ++r) unused_ += rows_[size_t(r)].length;
    rows_.resize(size_t(count));
    if (count == 0) {
        pool_.clear();
        unused_ = 0;
    }
    Compact();
    if (!Reporting())
        return;
    if (count > before)
        view_->RowsAppended(before, count - before);
    else
        view_->RowsRemoved(count, before - count);
}

void DatasheetGrid::SetCols(int count) {
    count = std::max(count, 0);
    const int before = Cols();
    // New columns get width 800, right-aligned cells and centred fixed cells.
    widths_.resize(size_t(count), kNewColumnWidth);
    align_.resize(size_t(count), CellAlign::Right);
    fixedAlign_.resize(size_t(count), CellAlign::Centre);
    // When columns are removed, each row is stored again through RowCells, which keeps only cells
    // whose column is below Cols().
    if (count < before)
        for (int r = 0; r < Rows(); ++r) Store(r, JoinCells(RowCells(r)));
    if (Reporting())
        view_->GridReset();
}

QByteArrayView DatasheetGrid::CellUtf8(int row, int col) const {
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols())
        return {};
    const QByteArrayView stored = StoredRow(row);
    qsizetype start = 0;
    // Steps over one NUL per column. A column past the last stored cell is a trailing empty one
    // and gives an empty view.
    for (int c = 0; c < col; ++c) {
        const qsizetype end = stored.indexOf('\0', start);
        if (end < 0)
            return {};
        start = end + 1;
    }
    const qsizetype end = stored.indexOf('\0', start);
    return end < 0 ? stored.sliced(start) : stored.sliced(start, end - start);
}

QStringList DatasheetGrid::RowCells(int row) const {
    QStringList cells;
    cells.reserve(Cols());
    ForEachStoredCell(StoredRow(row), [&](int col, QByteArrayView text) {
        if (col < Cols())
            cells << QString::fromUtf8(text);
    });
    while (cells.size() < Cols()) cells << QString();
    return cells;
}

void DatasheetGrid::SetRowCells(int row, const QStringList& cells) {
    if (row < 0 || row >= Rows())
        return;
    // Cells past the last column are dropped before storing.
    Store(row, JoinCells(cells.mid(0, Cols())));
    if (Reporting())
        for (int c = 0; c < Cols(); ++c) view_->CellChanged(row, c);
}

void DatasheetGrid::SetTextMatrix(int row, int col, const QString& text) {
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols())
        return;
    // The whole row is rebuilt and stored again, even for one cell.
    QStringList cells = RowCells(row);
    cells[col] = text;
    Store(row, JoinCells(cells));
    if (Reporting())
        view_->CellChanged(row, col);
}

bool DatasheetGrid::RowIsBlank(int row) const {
    bool blank = true;
    ForEachStoredCell(StoredRow(row), [&](int col, QByteArrayView text) {
        // Column 0, the line number, is ignored, so a row holding only a number is blank.
        if (col > 0 && !text.isEmpty())
            blank = false;
    });
    return blank;
}

bool DatasheetGrid::ShortenFirstCell(int row, QByteArrayView text) {
    if (row < 0 || row >= Rows() || Cols() == 0)
        return false;
    RowRef& ref = rows_[size_t(row)];
    // The first cell runs to the first NUL, or to the end of a row that stores only column 0.
    const qsizetype end = StoredRow(row).indexOf('\0');
    const qsizetype old = end < 0 ? ref.length : end;
    if (text.size() > old || text.contains('\0'))
        return false;
    // The shorter text ends where the old one did; the bytes before it are
    // no longer used.
    const qsizetype cut = old - text.size();
    // Example: old "100", new "99": the cut is 1, "99" is written from the second byte, and the
    // row starts one byte later, with the rest untouched.
    std::copy(text.begin(), text.end(), pool_.data() + ref.offset + cut);
    ref.offset += cut;
    ref.length -= cut;
    // The skipped bytes count toward unused_ for a later Compact.
    unused_ += cut;
    if (Reporting())
        view_->CellChanged(row, 0);
    return true;
}

int DatasheetGrid::AddRow() {
    // An empty row points at the pool's end with length 0.
    rows_.push_back(RowRef{pool_.size(), 0});
    if (Reporting())
        view_->RowsAppended(Rows() - 1, 1);
    return Rows() - 1;
}

void DatasheetGrid::AppendStoredRow(QByteArrayView first, QByteArrayView rest) {
    // The two parts become one stored row as given, with no NUL replacement or trimming, so the
    // bytes must already be in stored form.
    rows_.push_back(RowRef{pool_.size(), first.size() + rest.size()});
    pool_.append(first);
    pool_.append(rest);
    if (Reporting())
        view_->RowsAppended(Rows() - 1, 1);
}

void DatasheetGrid::RemoveRow(int row) {
    if (row < 0 || row >= Rows())
        return;
    unused_ += rows_[size_t(row)].length;
    rows_.erase(rows_.begin() + row);
    Compact();
    if (Reporting())
        view_->RowsRemoved(row, 1);
}

void DatasheetGrid::SortDataRows(const std::function<bool(int, int)>& less) {
    // With three rows or fewer there is at most one data row.
    if (Rows() <= 3)
        return;
    // Rows 0 and 1 stay first, and `less` compares grid row indexes. Only the row references are
    // reordered, not the pool text, and stable sorting keeps equal rows in their order.
    std::vector<int> order(size_t(Rows() - 2));
    std::iota(order.begin(), order.end(), 2);
    std::stable_sort(order.begin(), order.end(), less);
    std::vector<RowRef> sorted(rows_.begin(), rows_.begin() + 2);
    sorted.reserve(rows_.size());
    for (int index : order) sorted.push_back(rows_[size_t(index)]);
    rows_ = std::move(sorted);
    if (Reporting())
        view_->GridReset();
}

void DatasheetGrid::SetColWidth(int col, int twips) {
    if (col < 0 || col >= Cols())
        return;
    // A negative width is stored as 0.
    widths_[size_t(col)] = std::max(twips, 0);
    if (Reporting())
        view_->ColumnWidthChanged(col);
}

void DatasheetGrid::SetColAlignment(int col, CellAlign align) {
    if (col < 0 || col >= Cols())
        return;
    align_[size_t(col)] = align;
    if (Reporting())
        view_->GridReset();
}

void DatasheetGrid::SetFixedAlignment(int col, CellAlign align) {
    if (col < 0 || col >= Cols())
        return;
    fixedAlign_[size_t(col)] = align;
    if (Reporting())
        view_->GridReset();
}

DatasheetGrid DatasheetGrid::FirstRows(int rows) const {
    // The copy's pool holds only its own rows, with no unused bytes; it reports to the same view.
    DatasheetGrid copy;
    copy.widths_ = widths_;
    copy.align_ = align_;
    copy.fixedAlign_ = fixedAlign_;
    copy.view_ = view_;
    for (int r = 0; r < std::min(rows, Rows()); ++r) copy.AppendStoredRow(StoredRow(r));
    return copy;
}

void DatasheetGrid::Store(int row, const QByteArray& stored) {
    RowRef& ref = rows_[size_t(row)];
    // The old bytes stay in the pool as unused until Compact rebuilds it.
    unused_ += ref.length;
    ref = RowRef{pool_.size(), stored.size()};
    pool_.append(stored);
    Compact();
}

void DatasheetGrid::Compact() {
    // Example: a 3 MiB pool with 1 MiB unused is kept, while one with 2 MiB unused is rebuilt to 1
    // MiB. Rows are copied in row order, so offsets rise with row index afterwards.
    if (unused_ < kCompactAbove || unused_ < pool_.size() / 2)
        return;
    QByteArray pool;
    pool.reserve(pool_.size() - unused_);
    for (RowRef& ref : rows_) {
        const qsizetype offset = pool.size();
        pool.append(pool_.constData() + ref.offset, ref.length);
        ref.offset = offset;
    }
    pool_ = std::move(pool);
    unused_ = 0;
}

DatasheetGrid::Batch::Batch(DatasheetGrid& grid) : grid_(grid) {
    ++grid_.batchDepth_;
}

// Batches nest; only the outermost one sends the view a reset when it ends, and only when a view
// is set.
DatasheetGrid::Batch::~Batch() {
    if (--grid_.batchDepth_ == 0 && grid_.view_)
        grid_.view_->GridReset();
}

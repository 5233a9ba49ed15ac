#pragma once
// The datasheet's cells: row 0 the column headers, row 1 the column numbers,
// data rows from row 2; column 0 holds each data row's line number in the
// file. Column widths are in twips; a column narrower than 16 twips is
// hidden.
//
// A data file of a hundred thousand rows must open quickly and fit in a few
// times its own size, so the rows live in one UTF-8 text pool: each row is
// its cells joined by NUL bytes (a NUL arriving in a cell is stored as
// U+FFFD), and the grid keeps where each row starts. Missing trailing cells
// are empty. Reordering rows moves only these references; a changed row is
// written anew at the end of the pool, which is compacted when much of it
// is no longer used.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class DatasheetView;

enum class CellAlign { Left, Centre, Right };

class DatasheetGrid {
public:
    static constexpr int HiddenWidth = 16;  // narrower than this is hidden

    int Rows() const { return int(rows_.size()); }
    int Cols() const { return int(widths_.size()); }
    // Cuts or adds empty rows at the end.
    void SetRows(int count);
    // Cuts or adds columns; new columns are 800 twips wide, right-aligned.
    void SetCols(int count);

    QString TextMatrix(int row, int col) const { return QString::fromUtf8(CellUtf8(row, col)); }
    // The cell's UTF-8 text without a copy; valid until the grid changes.
    QByteArrayView CellUtf8(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString& text);
    // Every cell of the row, columns 0 to Cols() - 1.
    QStringList RowCells(int row) const;
    // Replaces the row's cells from column 0 on; missing cells become empty.
    void SetRowCells(int row, const QStringList& cells);
    // True when every cell of columns 1 and up is empty.
    bool RowIsBlank(int row) const;

    // Puts `text` into column 0 of the row where the old text stands, when it
    // is no longer (a line number going down): nothing is stored again, so
    // renumbering a large sheet takes no memory. False when it does not fit.
    // Reported as a change of the cell.
    bool ShortenFirstCell(int row, QByteArrayView text);

    // Appends one empty row and returns its index.
    int AddRow();
    void RemoveRow(int row);
    // Reorders the data rows (2 and up) by `less`, stably; `less` receives
    // row indices of the grid as it was before the sort.
    void SortDataRows(const std::function<bool(int rowA, int rowB)>& less);

    int ColWidth(int col) const { return widths_[size_t(col)]; }
    void SetColWidth(int col, int twips);
    bool ColHidden(int col) const { return ColWidth(col) < HiddenWidth; }
    CellAlign ColAlignment(int col) const { return align_[size_t(col)]; }
    void SetColAlignment(int col, CellAlign align);
    // Alignment of the header row (row 0).
    CellAlign FixedAlignment(int col) const { return fixedAlign_[size_t(col)]; }
    void SetFixedAlignment(int col, CellAlign align);

    // The window that shows the grid; not owned. Null shows nothing.
    void SetView(DatasheetView* view) { view_ = view; }
    DatasheetView* View() const { return view_; }

    // A grid with the same columns, widths, alignments and view, holding
    // copies of the first `rows` rows.
    DatasheetGrid FirstRows(int rows) const;

    // While one lives, changes are not reported one by one; the view gets
    // one GridReset at its end.
    class Batch {
    public:
        explicit Batch(DatasheetGrid& grid);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        DatasheetGrid& grid_;
    };

    // For the file reader: appends a row already in the stored form (UTF-8
    // cells joined by NUL, no NUL inside a cell), given in parts.
    void AppendStoredRow(QByteArrayView first, QByteArrayView rest = {});
    // Bytes of row text held, used or not (what the sheet costs in memory).
    qsizetype StoredBytes() const { return pool_.size(); }
    // Room for this many more bytes of row text.
    void ReserveText(qsizetype bytes) { pool_.reserve(pool_.size() + bytes); }
    // The stored form of a row; valid until the grid changes.
    QByteArrayView StoredRow(int row) const {
        const RowRef& r = rows_[size_t(row)];
        return QByteArrayView(pool_.constData() + r.offset, r.length);
    }

private:
    struct RowRef {
        qsizetype offset = 0;
        qsizetype length = 0;
    };
    bool Reporting() const { return view_ && batchDepth_ == 0; }
    void Store(int row, const QByteArray& stored);
    void Compact();

    QByteArray pool_;
    std::vector<RowRef> rows_;
    qsizetype unused_ = 0;  // pool bytes no row refers to any more
    std::vector<int> widths_;
    std::vector<CellAlign> align_;
    std::vector<CellAlign> fixedAlign_;
    DatasheetView* view_ = nullptr;
    int batchDepth_ = 0;
};

// Splits a stored row at its cell boundaries, calling `cell` with the column
// number and the UTF-8 text of each stored cell, in order.
template <typename F>
void ForEachStoredCell(QByteArrayView stored, F&& cell) {
    int col = 0;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = stored.indexOf('\0', start);
        if (end < 0) {
            cell(col, stored.sliced(start));
            return;
        }
        cell(col++, stored.sliced(start, end - start));
        start = end + 1;
    }
}

/*
 * Shows the datasheet grid as a table view over a DatasheetModel and registers itself as the
 * grid's view, so grid changes arrive through GridReset, RowsAppended, CellChanged and the other
 * view calls. Comments are edited in a line edit laid over the cell rather than in Qt's editors.
 * StartEdit opens it, key, focus and current-cell events end or cancel it, and EndEdit writes the
 * text back only when it fits the data file. Widths are kept in twips and shown in pixels.
 */
#include "ui/grdResults.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "data/DataGlobals.h"
#include "data/Datasheet.h"
#include "data/GridCommands.h"
#include "ui/DatasheetModel.h"

namespace {

// The edit box keeps at least this width over a narrow or hidden column.
constexpr int kMinEditWidth = 160;
// Rows measured when a file is shown: the latest ones, which are in view.
// Measuring every row of a large file would hold up its opening.
constexpr int kFitSampleRows = 200;

// A key that starts an edit as its first character (any printable one), or
// keeps the cell's text (Enter and the space).
bool StartsEdit(const QKeyEvent* event) {
    // Ctrl, Alt and Meta combinations are left to shortcuts such as Copy.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return true;
    const QString text = event->text();
    return !text.isEmpty() && text[0].isPrint();
}

}  // namespace

grdResults::grdResults(QWidget* parent) : QTableView(parent) {
    setObjectName("grdResults");
    model_ = new DatasheetModel(this);
    setModel(model_);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* header = horizontalHeader();
    // A minimum of 1 pixel lets even the narrowest stored widths be applied as they are.
    header->setMinimumSectionSize(1);
    header->setHighlightSections(false);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::sectionResized, this,
            [this](int col, int, int newSize) { UserResizedColumn(col, newSize); });
    connect(header, &QHeaderView::sectionDoubleClicked, this, &grdResults::SortColumn);
    connect(header, &QWidget::customContextMenuRequested, this, &grdResults::HeaderContextMenu);

    // It is a child of the viewport, so its geometry uses the same coordinates as visualRect.
    txtEdit = new QLineEdit(viewport());
    txtEdit->setObjectName("txtEdit");
    txtEdit->setToolTip("for comment editing");
    txtEdit->hide();
    txtEdit->installEventFilter(this);
    // Scrolling moves the cell out from under the box, so the box is placed over the edited cell
    // again.
    auto reposition = [this] {
        if (editing_)
            PlaceEditBox();
    };
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, reposition);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, reposition);

    Data.grdResults.SetView(this);
    GridReset();
}

grdResults::~grdResults() {
    // Unregisters only while it is still the registered view, so a newer view that has taken over
    // is left in place.
    if (Data.grdResults.View() == this)
        Data.grdResults.SetView(nullptr);
}

GridSelection grdResults::Selection() const {
    GridSelection s;
    const QItemSelection ranges = selectionModel()->selection();
    // With nothing selected, the current cell stands for a one-cell selection; with no current
    // cell either, a default GridSelection is returned.
    if (ranges.isEmpty()) {
        const QModelIndex current = currentIndex();
        if (!current.isValid())
            return s;
        s.row1 = s.row2 = DatasheetModel::GridRow(current.row());
        s.col1 = s.col2 = current.column();
        return s;
    }
    // Several ranges are merged into the one rectangle that bounds them all: table rows 3–4 and
    // 7–9 give rows 3 to 9, which are then turned into grid rows.
    int top = ranges.first().top(), bottom = ranges.first().bottom();
    int left = ranges.first().left(), right = ranges.first().right();
    for (const QItemSelectionRange& r : ranges) {
        top = std::min(top, r.top());
        bottom = std::max(bottom, r.bottom());
        left = std::min(left, r.left());
        right = std::max(right, r.right());
    }
    s.row1 = DatasheetModel::GridRow(top);
    s.row2 = DatasheetModel::GridRow(bottom);
    s.col1 = left;
    s.col2 = right;
    return s;
}

QModelIndex grdResults::IndexOf(int gridRow, int col) const {
    return model_->index(DatasheetModel::TableRow(gridRow), col);
}

// --- comment editing -------------------------------------------------------

void grdResults::StartEdit(int gridRow, int col, const QString& firstKey) {
    if (!IsEditableCell(gridRow, col))
        return;
    // Any edit already open is ended first, so its text goes to its own row before EditRow is
    // overwritten.
    EndEdit();
    GridCmd.EditRow = gridRow;
    const QModelIndex cell = IndexOf(gridRow, col);
    setCurrentIndex(cell);
    scrollTo(cell);
    // A single printable non-space character starts a fresh text, as typing "a" does. A space
    // (from a double-click or the menu) or Enter's carriage return keeps the cell's text.
    const bool replace = firstKey.size() == 1 && firstKey[0].isPrint() && firstKey[0] != u' ';
    txtEdit->setFont(font());
    txtEdit->setText(replace ? firstKey : Data.grdResults.TextMatrix(gridRow, col));
    txtEdit->end(false);
    editing_ = true;
    PlaceEditBox();
    txtEdit->show();
    txtEdit->setFocus(Qt::OtherFocusReason);
}

void grdResults::PlaceEditBox() {
    // The box always lies over the comment column of the edited row, and it is widened to
    // kMinEditWidth when that column is narrower.
    QRect rect = visualRect(IndexOf(GridCmd.EditRow, Data.CommentCol));
    if (rect.width() < kMinEditWidth)
        rect.setWidth(kMinEditWidth);
    txtEdit->setGeometry(rect);
}

void grdResults::EndEdit() {
    if (!editing_)
        return;
    const QString text = txtEdit->text();
    // A comment the data file can not hold stays in the box to be mended.
    if (text != Data.grdResults.TextMatrix(GridCmd.EditRow, Data.CommentCol) &&
        !CommentFitsDataFile(text)) {
        txtEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    editing_ = false;
    txtEdit->hide();
    EndCommentEdit(GridCmd.EditRow, text);
}

void grdResults::CancelEdit() {
    editing_ = false;
    txtEdit->hide();
}

void grdResults::MoveToDataRow(int gridRow) {
    // Row 2 is the lowest row reached and the last row is the highest: with 10 rows, 11 goes to 9
    // and 1 goes to 2. The current cell's column is kept, or the comment column when there is no
    // current cell.
    const int row = std::clamp(gridRow, 2, std::max(Data.grdResults.Rows() - 1, 2));
    const QModelIndex cell =
        IndexOf(row, currentIndex().isValid() ? currentIndex().column() : Data.CommentCol);
    if (cell.isValid())
        setCurrentIndex(cell);
}

bool grdResults::EditKey(int key) {
    switch (key) {
        case Qt::Key_Escape:
            CancelEdit();
            setFocus(Qt::OtherFocusReason);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            EndEdit();
            setFocus(Qt::OtherFocusReason);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int row = GridCmd.EditRow;
            EndEdit();
            setFocus(Qt::OtherFocusReason);
            // Up and Down commit the edit and move one row from the edited row, within
            // MoveToDataRow's bounds.
            MoveToDataRow(key == Qt::Key_Up ? row - 1 : row + 1);
            return true;
        }
        default:
            return false;
    }
}

bool grdResults::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtEdit) {
        if (event->type() == QEvent::KeyPress && EditKey(static_cast<QKeyEvent*>(event)->key()))
            return true;
        // Leaving the box ends the edit, so a typed comment is never left
        // unsaved; a pop-up menu or another window taking the focus does not.
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                EndEdit();
        }
    }
    return QTableView::eventFilter(watched, event);
}

// --- mouse and keys ---------------------------------------------------------

void grdResults::mousePressEvent(QMouseEvent* event) {
    // Only the right button is handled here. It leaves the current cell and selection alone,
    // records the cell under the pointer as PopupRow and PopupCol in grid rows, and asks for the
    // menu.
    if (event->button() != Qt::RightButton) {
        QTableView::mousePressEvent(event);
        return;
    }
    // Any open edit is committed before a menu command can act on the grid.
    EndEdit();
    const QModelIndex cell = indexAt(event->position().toPoint());
    if (!cell.isValid())
        return;
    GridCmd.PopupRow = DatasheetModel::GridRow(cell.row());
    GridCmd.PopupCol = cell.column();
    Q_EMIT PopupRequested(event->globalPosition().toPoint());
}

void grdResults::HeaderContextMenu(const QPoint& pos) {
    const int col = horizontalHeader()->logicalIndexAt(pos);
    if (col < 0)
        return;
    EndEdit();
    // A header click uses row 0, the titles row, as the popup row.
    GridCmd.PopupRow = 0;
    GridCmd.PopupCol = col;
    Q_EMIT PopupRequested(horizontalHeader()->mapToGlobal(pos));
}

void grdResults::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex cell = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !cell.isValid()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    StartEdit(DatasheetModel::GridRow(cell.row()), cell.column(), QStringLiteral(" "));
}

void grdResults::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        mnuGridCopy_Click();
        return;
    }
    if (StartsEdit(event)) {
        // Elsewhere than in a comment the key is ignored.
        const QModelIndex cell = currentIndex();
        if (cell.isValid())
            StartEdit(DatasheetModel::GridRow(cell.row()), cell.column(), event->text());
        return;
    }
    QTableView::keyPressEvent(event);
}

void grdResults::focusInEvent(QFocusEvent* event) {
    // Focus coming back to the table, for instance from a click on it, commits the edit.
    EndEdit();
    QTableView::focusInEvent(event);
}

void grdResults::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Moving to another cell commits the edit; staying on the edited comment cell does not.
    if (editing_ && current != IndexOf(GridCmd.EditRow, Data.CommentCol))
        EndEdit();
    QTableView::currentChanged(current, previous);
}

// --- menu commands ----------------------------------------------------------

void grdResults::mnuGridCopy_Click() {
    EndEdit();
    CopySelectionToClipboard(Selection());
}

void grdResults::mnuGridComment_Click() {
    StartEdit(GridCmd.PopupRow, Data.CommentCol, QStringLiteral(" "));
}

void grdResults::SortColumn(int col) {
    EndEdit();
    SortGrid(col);
}

void grdResults::mnuGridSort_Click() {
    SortColumn(GridCmd.PopupCol);
}

void grdResults::mnuGridHide_Click() {
    EndEdit();
    HideColumn(GridCmd.PopupCol);
}

void grdResults::mnuGridUnhide_Click() {
    EndEdit();
    UnhideAllColumns();
}

void grdResults::mnuGridFit_Click() {
    EndEdit();
    FitColumns(GridCmd.PopupCol, true);
}

void grdResults::mnuGridFitAll_Click() {
    EndEdit();
    FitColumns(-1, true);
}

void grdResults::mnuGridDel_Click() {
    EndEdit();
    DeleteDataRow(GridCmd.PopupRow);
}

// --- column widths ----------------------------------------------------------

void grdResults::ApplyWidth(int col) {
    const DatasheetGrid& grid = Data.grdResults;
    if (col < 0 || col >= grid.Cols() || col >= model_->columnCount())
        return;
    // Guards the sectionResized signals that these calls raise, so UserResizedColumn does not
    // write the pixel width back to the grid.
    applyingWidths_ = true;
    if (grid.ColHidden(col)) {
        setColumnHidden(col, true);
    } else {
        setColumnHidden(col, false);
        // Twips are turned into pixels, rounded, with a minimum of 1: if TwipsPerPixel were 15,
        // 1500 twips would give 100 pixels.
        setColumnWidth(col,
                       std::max(1, int(std::lround(grid.ColWidth(col) / double(TwipsPerPixel)))));
    }
    applyingWidths_ = false;
    if (editing_)
        PlaceEditBox();
}

void grdResults::ApplyAllWidths() {
    for (int c = 0; c < model_->columnCount(); ++c) ApplyWidth(c);
}

void grdResults::UserResizedColumn(int col, int newSize) {
    // Only a resize made by the person, outside ApplyWidth and GridReset, is stored, converted
    // back into twips.
    if (applyingWidths_ || col < 0 || col >= Data.grdResults.Cols())
        return;
    Data.grdResults.SetColWidth(col, newSize * TwipsPerPixel);
}

// --- DatasheetView ----------------------------------------------------------

void grdResults::GridReset() {
    if (editing_ && !IsEditableCell(GridCmd.EditRow, Data.CommentCol))
        CancelEdit();
    applyingWidths_ = true;
    // The model reset can resize header sections too; those changes are not stored as user widths.
    model_->Reset();
    applyingWidths_ = false;
    // The stored widths may be narrower than the column titles: the titles
    // are readable before any row (or data file) is there to widen them.
    if (Data.grdResults.Rows() > 0 && Data.grdResults.View() == this)
        FitColumnsToRow(0);
    ApplyAllWidths();
}

void grdResults::RowsAppended(int first, int count) {
    model_->RowsAppended(first, count);
}

void grdResults::RowsRemoved(int first, int count) {
    // An edit on a removed row, or on any row below it, is cancelled because its row number no
    // longer points to the same row.
    if (editing_ && GridCmd.EditRow >= first)
        CancelEdit();
    model_->RowsRemoved(first, count);
}

void grdResults::CellChanged(int row, int col) {
    model_->CellChanged(row, col);
}

void grdResults::CellsChanged(int firstRow, int lastRow, int col) {
    model_->CellsChanged(firstRow, lastRow, col);
}

void grdResults::ColumnWidthChanged(int col) {
    ApplyWidth(col);
}

void grdResults::ScrollToEnd() {
    const int last = model_->rowCount() - 1;
    if (last < 0)
        return;
    // Scrolls to the last row at column 1 (column 0 in a one-column model), then back to the
    // leftmost column.
    scrollTo(model_->index(last, std::min(1, model_->columnCount() - 1)));
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

int grdResults::TextWidthTwips(const QString& text) {
    // The text as a cell shows it: with the margins the style draws around
    // it and the grid line, which the fitting's own allowance does not cover.
    const int margins =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 1;
    // With a focus-frame margin of 2, margins is 2 * 3 + 1 = 7, so a 100-pixel text counts as 107
    // pixels before it is converted to twips.
    return (fontMetrics().horizontalAdvance(text) + margins) * TwipsPerPixel;
}

void grdResults::FitToLatestRows() {
    const int rows = Data.grdResults.Rows();
    if (rows == 0)
        return;
    // Fits the columns to the titles row, then to at most the last kFitSampleRows rows, never
    // below row 2: with 1000 rows that is rows 800 to 999, and with 50 rows it is rows 2 to 49.
    FitColumnsToRow(0);
    for (int r = std::max(2, rows - kFitSampleRows); r < rows; ++r) FitColumnsToRow(r);
}

/*
 * Presents shared, read-only strength rows as a checkable table and keeps the person's exclusions
 * apart from them, in a map keyed by row number, so SetRows swaps the rows without touching the
 * choices. Ticking the Exclude column goes through setData to SetExcluded, which stores the
 * default reason, repaints the Exclude-to-Reason cells of each shown row with that number and
 * emits ExclusionsChanged. Editing the Reason column of an excluded row replaces its reason. data
 * shows the stored reason for an excluded row, and otherwise the row's own why, greyed.
 */
#include "ui/AnalysisRowsModel.h"

#include <QBrush>
#include <QPalette>
#include <QApplication>

namespace {

// Six significant digits, so 123.4567 shows as 123.457; an absent value shows as an empty cell
// rather than as zero.
QString AnalysisRowsNumber(const std::optional<double>& value) {
    return value ? QString::number(*value, 'g', 6) : QString();
}

}  // namespace

AnalysisRowsModel::AnalysisRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

QString AnalysisRowsModel::DefaultReason() {
    return QStringLiteral("excluded by the user");
}

void AnalysisRowsModel::SetRows(std::shared_ptr<const std::vector<Analysis::StrengthRow>> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

const std::vector<Analysis::StrengthRow>& AnalysisRowsModel::Rows() const {
    // A static empty vector gives every caller a valid reference when no rows are set, so the
    // methods below need no null check of rows_.
    static const std::vector<Analysis::StrengthRow> kNone;
    return rows_ ? *rows_ : kNone;
}

std::vector<std::pair<int, QString>> AnalysisRowsModel::Excluded() const {
    // Copied out in ascending row number, the map's order.
    return {excluded_.begin(), excluded_.end()};
}

void AnalysisRowsModel::SetExcluded(int line, bool excluded) {
    // Ticking a row that is already ticked returns here, so a reason the person wrote is not
    // overwritten by the default and no signal fires.
    const bool was = excluded_.count(line) != 0;
    if (was == excluded)
        return;
    if (excluded)
        excluded_[line] = DefaultReason();
    else
        excluded_.erase(line);
    // Scans all rows because nothing maps a row number to its position. Several rows with the same
    // number are each repainted. A number that no shown row has is still recorded and signalled.
    for (size_t i = 0; i < Rows().size(); ++i)
        if (Rows()[i].line == line)
            Q_EMIT dataChanged(index(int(i), Exclude), index(int(i), Reason));
    Q_EMIT ExclusionsChanged();
}

int AnalysisRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(Rows().size());
}

int AnalysisRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AnalysisRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= Rows().size())
        return {};
    const Analysis::StrengthRow& row = Rows()[size_t(index.row())];
    const auto excluded = excluded_.find(row.line);
    const bool isExcluded = excluded != excluded_.end();
    if (role == Qt::CheckStateRole && index.column() == Exclude)
        return isExcluded ? Qt::Checked : Qt::Unchecked;
    // Greys the reason of a row that is not left out, since that text is the row's own why and not
    // the person's choice.
    if (role == Qt::ForegroundRole && index.column() == Reason && !isExcluded)
        return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
        case Line: return row.line;
        case Stress: return AnalysisRowsNumber(row.stress);
        case Strain: return AnalysisRowsNumber(row.strain);
        case SetRate: return row.setRateText;
        case Comment: return row.comment;
        case Reason:
            // A row that cannot take part says why; the person's reason otherwise.
            if (isExcluded)
                return excluded->second;
            return row.why;
        default: return {};
    }
}

bool AnalysisRowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || size_t(index.row()) >= Rows().size())
        return false;
    const int line = Rows()[size_t(index.row())].line;
    if (index.column() == Exclude && role == Qt::CheckStateRole) {
        // Any state other than Checked, partially checked included, takes the row back.
        SetExcluded(line, value.toInt() == Qt::Checked);
        return true;
    }
    // Only an excluded row's reason can be edited, the same condition flags uses. A blank or
    // whitespace-only entry falls back to the default reason.
    if (index.column() == Reason && role == Qt::EditRole && excluded_.count(line)) {
        const QString reason = value.toString().trimmed();
        excluded_[line] = reason.isEmpty() ? DefaultReason() : reason;
        Q_EMIT dataChanged(index, index);
        Q_EMIT ExclusionsChanged();
        return true;
    }
    return false;
}

QVariant AnalysisRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
        case Exclude: return QStringLiteral("Leave out");
        case Line: return QStringLiteral("N");
        case Stress: return QStringLiteral("s (MPa)");
        case Strain: return QStringLiteral("e (%)");
        case SetRate: return QStringLiteral("Set rate");
        case Comment: return QStringLiteral("Comment");
        case Reason: return QStringLiteral("Reason");
        default: return {};
    }
}

Qt::ItemFlags AnalysisRowsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid() || size_t(index.row()) >= Rows().size())
        return flags;
    const int line = Rows()[size_t(index.row())].line;
    if (index.column() == Exclude)
        flags |= Qt::ItemIsUserCheckable;
    if (index.column() == Reason && excluded_.count(line))
        flags |= Qt::ItemIsEditable;
    return flags;
}

#pragma once
// The rows of the analysed file in the Analysis window: a tick box to leave
// a row out and the reason given for it. The choices are kept by the row's
// number ("N"), so they survive a new analysis of a file that has grown.

#include <QAbstractTableModel>
#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "analysis/StrengthAnalysis.h"
#include "analysis/StrengthData.h"

class AnalysisRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Exclude, Line, Stress, Strain, SetRate, Comment, Reason, ColumnCount };

    explicit AnalysisRowsModel(QObject* parent = nullptr);

    // The reason a newly ticked row gets until the person writes another.
    static QString DefaultReason();

    // Shows these rows (shared, not copied: a large file's rows are many);
    // the exclusions stay as they were. Null shows none.
    void SetRows(std::shared_ptr<const std::vector<Analysis::StrengthRow>> rows);
    // The rows left out, for the analysis options.
    std::vector<std::pair<int, QString>> Excluded() const;
    // Leaves out (or takes back) the row numbered `line`.
    void SetExcluded(int line, bool excluded);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // A row was ticked, unticked, or its reason changed.
    void ExclusionsChanged();

private:
    const std::vector<Analysis::StrengthRow>& Rows() const;

    std::shared_ptr<const std::vector<Analysis::StrengthRow>> rows_;
    std::map<int, QString> excluded_;  // by row number
};

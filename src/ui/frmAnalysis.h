#pragma once
// The Analysis window: the strength analysis of the open data file (or of
// the datasheet's rows when no file is open, or of a file the person
// chooses) with its controls, the per-group table, the fatigue result, the
// Weibull and fatigue plots, and copying, saving the plots and the report.
//
// It is modeless and never holds the program up: each analysis runs on a
// worker thread from a fresh snapshot of the rows, and a new row arriving in
// the datasheet during a run brings a new analysis a moment later.

#include <QDialog>
#include <memory>

#include "analysis/StrengthAnalysis.h"
#include "ui/AnalysisRunner.h"

class AnalysisRowsModel;
class QAbstractItemModel;
class QChart;
class QChartView;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;
class QTimer;

class frmAnalysis : public QDialog {
    Q_OBJECT
public:
    // `datasheet` is the grid's model: its new, removed and changed rows
    // bring a new analysis. It may be null.
    explicit frmAnalysis(QAbstractItemModel* datasheet, QWidget* parent = nullptr);
    ~frmAnalysis() override;

    // Analyses the rows again now (after the usual short wait for more).
    void Refresh();
    // The outcome shown; null before the first analysis ends.
    const AnalysisOutcome* Shown() const { return shown_.get(); }
    // True while an analysis runs or waits.
    bool Analysing() const;

    // The buttons' commands.
    void cmdCopy_Click();
    void cmdSavePlots_Click();
    void cmdSaveReport_Click();
    void cmdOpenFile_Click();
    void cmdProgramRows_Click();

    QComboBox* cboGrouping = nullptr;
    QComboBox* cboQuantity = nullptr;
    QDoubleSpinBox* spnConfidence = nullptr;
    QLabel* lblSource = nullptr;
    QLabel* lblError = nullptr;
    QLabel* lblStatus = nullptr;
    QTableWidget* tblResults = nullptr;
    QLabel* lblNotes = nullptr;
    QLabel* lblFatigue = nullptr;
    QLabel* lblExcluded = nullptr;
    QTableView* tblRows = nullptr;
    AnalysisRowsModel* rows = nullptr;
    QChartView* chtWeibull = nullptr;
    QChartView* chtFatigue = nullptr;
    QPushButton* cmdCopy = nullptr;
    QPushButton* cmdSavePlots = nullptr;
    QPushButton* cmdSaveReport = nullptr;
    QPushButton* cmdOpenFile = nullptr;
    QPushButton* cmdProgramRows = nullptr;  // back from a chosen file; shown only then
    QPushButton* cmdClose = nullptr;

Q_SIGNALS:
    // An analysis was shown (or its failure told).
    void AnalysisShown();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    QWidget* BuildResults();
    QWidget* BuildRowsAndPlots();
    void WatchDatasheet(QAbstractItemModel* datasheet);
    Analysis::AnalysisOptions Options() const;
    // The open data file, the datasheet's rows, or the chosen file.
    AnalysisSource Source(QString* problem) const;
    void StartAnalysis();
    void Show(std::shared_ptr<const AnalysisOutcome> outcome);
    void ShowError(const QString& text);
    void ShowResults(const AnalysisOutcome& outcome);
    void ShowExcluded(const Analysis::StrengthAnalysis& analysis);
    QString SuggestedName(const QString& suffix) const;

    AnalysisRunner runner_;
    QTimer* wait_ = nullptr;              // gathers a burst of changes into one analysis
    QString chosenFile_;                  // "Open file…"; empty: the program's rows
    std::shared_ptr<const AnalysisOutcome> shown_;
};

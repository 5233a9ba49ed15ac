/*
 * Shows a non-modal strength analysis of the rows of a chosen file, the open data file or the
 * datasheet: a results table, notes, the rows left out, an editable rows table and Weibull and
 * fatigue plots. Control changes, exclusions and datasheet edits only arm a 250 ms single-shot
 * timer; when it fires, StartAnalysis picks the source and hands it, with the current options, to
 * runner_. runner_'s Finished signal delivers an outcome to Show, which keeps it in shown_ and
 * fills the widgets. Copy, plot and report actions read shown_ only, so they act on what is on
 * screen, and they stay disabled until an analysis succeeds.
 */
#include "ui/frmAnalysis.h"

#include <QAbstractItemModel>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "analysis/ResultTable.h"
#include "analysis/StrengthReport.h"
#include "data/DataGlobals.h"
#include "data/DataLine.h"
#include "params/Parameters.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "ui/AnalysisCharts.h"
#include "ui/AnalysisRowsModel.h"
#include "ui/WindowPosition.h"

namespace {

// Long enough to gather the rows of one break report, short enough to feel at once.
constexpr int kAnalysisWaitMs = 250;
// The excluded rows listed under the table; the report lists them all.
constexpr size_t kAnalysisExcludedListed = 12;

// Pairs of a caption and a pattern separated by bars, the same form as the other filters in this
// file.
const char* const kAnalysisOpenFilter =
    "Data files (*.dat)|*.dat|Comma separated values (*.csv)|*.csv|All files (*.*)|*.*";

// Writes row 0 and then rows 2 onward as file lines, skipping row 1. Source calls this only when
// the grid has more than two rows.
QByteArray AnalysisDatasheetBytes() {
    QByteArray bytes;
    AppendFileLine(0, bytes);
    for (int row = 2; row < Data.grdResults.Rows(); ++row) AppendFileLine(row, bytes);
    return bytes;
}

// canonicalFilePath is empty for a path that does not exist, so a file not yet written never
// counts as the same file, even against another missing path.
bool AnalysisSameFile(const QString& a, const QString& b) {
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

// The suffix is matched in any case: "plot.PNG" gives "plot", while "plot.jpg" is left whole.
QString AnalysisWithoutSuffix(const QString& path, const QString& suffix) {
    return path.endsWith(suffix, Qt::CaseInsensitive) ? path.chopped(suffix.size()) : path;
}

}  // namespace

// The default size is set before RestoreWindowPosition, so a stored geometry replaces it and the
// default applies only when none is stored.
frmAnalysis::frmAnalysis(QAbstractItemModel* datasheet, QWidget* parent) : QDialog(parent) {
    setObjectName("frmAnalysis");
    setWindowTitle("Analysis");
    setModal(false);
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    BuildControls();
    resize(1280, 860);
    RestoreWindowPosition(this);

    // Arms once and is not restarted by later changes, so a burst of changes leads to one
    // analysis, 250 ms after the first of them.
    wait_ = new QTimer(this);
    wait_->setSingleShot(true);
    wait_->setInterval(kAnalysisWaitMs);
    connect(wait_, &QTimer::timeout, this, &frmAnalysis::StartAnalysis);
    connect(&runner_, &AnalysisRunner::Finished, this, &frmAnalysis::Show);
    WatchDatasheet(datasheet);
    // The first analysis starts at once, without waiting for the timer.
    StartAnalysis();
}

frmAnalysis::~frmAnalysis() = default;

void frmAnalysis::BuildControls() {
    auto* outer = new QVBoxLayout(this);
    auto* controls = new QHBoxLayout;
    cboGrouping = new QComboBox(this);
    cboGrouping->setObjectName("cboGrouping");
    // Each item stores its enum as an int, and Options casts it back.
    cboGrouping->addItem("by set rate", int(Analysis::Grouping::SetRate));
    cboGrouping->addItem("by comment", int(Analysis::Grouping::Comment));
    cboGrouping->addItem("none (all rows)", int(Analysis::Grouping::None));
    cboQuantity = new QComboBox(this);
    cboQuantity->setObjectName("cboQuantity");
    cboQuantity->addItem("failure stress", int(Analysis::Quantity::Stress));
    cboQuantity->addItem("failure strain", int(Analysis::Quantity::Strain));
    spnConfidence = new QDoubleSpinBox(this);
    spnConfidence->setObjectName("spnConfidence");
    // Percent on screen; Options divides by 100, so 95 becomes 0.95.
    spnConfidence->setRange(80, 99.9);
    spnConfidence->setDecimals(1);
    spnConfidence->setSingleStep(0.5);
    spnConfidence->setSuffix(" %");
    spnConfidence->setValue(95);
    // With keyboard tracking off, typing "97.5" emits valueChanged only when the entry is
    // committed, not at each keystroke.
    spnConfidence->setKeyboardTracking(false);
    for (auto [caption, control] : {std::pair<const char*, QWidget*>{"Group rows:", cboGrouping},
                                    {"Quantity:", cboQuantity},
                                    {"Confidence:", spnConfidence}}) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(control);
        controls->addWidget(label);
        controls->addWidget(control);
        controls->addSpacing(12);
    }
    controls->addStretch(1);
    cmdOpenFile = new QPushButton("Open file...", this);
    cmdOpenFile->setObjectName("cmdOpenFile");
    cmdOpenFile->setToolTip("Analyse another data file of the bend or tension layout");
    controls->addWidget(cmdOpenFile);
    cmdProgramRows = new QPushButton("Program's rows", this);
    cmdProgramRows->setObjectName("cmdProgramRows");
    cmdProgramRows->setToolTip(
        "Analyse the open data file again (or the datasheet's rows when no file is open)");
    cmdProgramRows->setAutoDefault(false);
    // Hidden until a file is chosen, because only then is there something to go back from.
    cmdProgramRows->setVisible(false);
    controls->addWidget(cmdProgramRows);
    outer->addLayout(controls);

    lblSource = new QLabel(this);
    lblSource->setObjectName("lblSource");
    lblSource->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblSource->setWordWrap(true);
    outer->addWidget(lblSource);
    lblError = new QLabel(this);
    lblError->setObjectName("lblError");
    lblError->setWordWrap(true);
    lblError->setStyleSheet("QLabel { color: #b00000; font-weight: bold; }");
    lblError->setVisible(false);
    outer->addWidget(lblError);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(BuildResults());
    split->addWidget(BuildRowsAndPlots());
    // The table holds a line per group: most of the height goes to the plots.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    // Starting heights of results and plots in the ratio 3 to 7.
    split->setSizes({300, 700});
    outer->addWidget(split, 1);

    auto* buttons = new QHBoxLayout;
    lblStatus = new QLabel(this);
    lblStatus->setObjectName("lblStatus");
    buttons->addWidget(lblStatus, 1);
    cmdCopy = new QPushButton("Copy table", this);
    cmdCopy->setObjectName("cmdCopy");
    cmdCopy->setToolTip("Copy the results table to the clipboard as tab-separated text");
    cmdSavePlots = new QPushButton("Save plots...", this);
    cmdSavePlots->setObjectName("cmdSavePlots");
    cmdSavePlots->setToolTip("Save both plots as PNG images: NAME-weibull.png and NAME-fatigue.png");
    cmdSaveReport = new QPushButton("Save report...", this);
    cmdSaveReport->setObjectName("cmdSaveReport");
    cmdSaveReport->setToolTip("Save the analysis as a PDF report");
    cmdClose = new QPushButton("Close", this);
    cmdClose->setObjectName("cmdClose");
    for (QPushButton* b : {cmdCopy, cmdSavePlots, cmdSaveReport, cmdClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    cmdOpenFile->setAutoDefault(false);
    outer->addLayout(buttons);

    connect(cmdCopy, &QPushButton::clicked, this, &frmAnalysis::cmdCopy_Click);
    connect(cmdSavePlots, &QPushButton::clicked, this, &frmAnalysis::cmdSavePlots_Click);
    connect(cmdSaveReport, &QPushButton::clicked, this, &frmAnalysis::cmdSaveReport_Click);
    connect(cmdOpenFile, &QPushButton::clicked, this, &frmAnalysis::cmdOpenFile_Click);
    connect(cmdProgramRows, &QPushButton::clicked, this, &frmAnalysis::cmdProgramRows_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    // Each of these changes only arms the timer through Refresh.
    connect(cboGrouping, &QComboBox::currentIndexChanged, this, &frmAnalysis::Refresh);
    connect(cboQuantity, &QComboBox::currentIndexChanged, this, &frmAnalysis::Refresh);
    connect(spnConfidence, &QDoubleSpinBox::valueChanged, this, &frmAnalysis::Refresh);
    connect(rows, &AnalysisRowsModel::ExclusionsChanged, this, &frmAnalysis::Refresh);
    // Disabled until ShowResults has an analysis to copy or save.
    for (QPushButton* b : {cmdCopy, cmdSavePlots, cmdSaveReport}) b->setEnabled(false);
}

QWidget* frmAnalysis::BuildResults() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    tblResults = new QTableWidget(box);
    tblResults->setObjectName("tblResults");
    tblResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblResults->verticalHeader()->setVisible(false);
    tblResults->setAlternatingRowColors(true);
    layout->addWidget(tblResults, 1);
    // The three labels under the table share their setup; their names are set after the loop.
    for (QLabel** label : {&lblNotes, &lblFatigue, &lblExcluded}) {
        *label = new QLabel(box);
        (*label)->setWordWrap(true);
        (*label)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(*label);
    }
    lblNotes->setObjectName("lblNotes");
    lblFatigue->setObjectName("lblFatigue");
    lblExcluded->setObjectName("lblExcluded");
    return box;
}

QWidget* frmAnalysis::BuildRowsAndPlots() {
    auto* split = new QSplitter(Qt::Horizontal, this);
    rows = new AnalysisRowsModel(this);
    tblRows = new QTableView(split);
    tblRows->setObjectName("tblRows");
    tblRows->setModel(rows);
    tblRows->verticalHeader()->setVisible(false);
    // The rows table takes edits so its model can report exclusions, which re-run the analysis
    // through ExclusionsChanged.
    tblRows->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked);
    tblRows->horizontalHeader()->setStretchLastSection(true);
    // Each row is the font height plus 6 pixels.
    tblRows->verticalHeader()->setDefaultSectionSize(tblRows->fontMetrics().height() + 6);
    split->addWidget(tblRows);
    for (QChartView** view : {&chtWeibull, &chtFatigue}) {
        *view = new QChartView(split);
        (*view)->setRenderHint(QPainter::Antialiasing);
        (*view)->setMinimumSize(320, 280);
        (*view)->chart()->setMargins(QMargins(4, 4, 4, 4));
        split->addWidget(*view);
    }
    chtWeibull->setObjectName("chtWeibull");
    chtFatigue->setObjectName("chtFatigue");
    // The plots take the width their axis labels and legends need; the rows
    // keep enough to show their comment and reason.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    split->setStretchFactor(2, 2);
    // Starting widths in the ratio 14 to 18 to 18; the splitter scales them to the space it has.
    split->setSizes({1400, 1800, 1800});
    return split;
}

void frmAnalysis::WatchDatasheet(QAbstractItemModel* datasheet) {
    // Without a datasheet model, only control changes and file choices start an analysis.
    if (!datasheet)
        return;
    // Rows from a chosen file do not follow the datasheet.
    auto changed = [this] {
        // Like Refresh, the timer is not restarted while it runs. Example: ten rowsInserted
        // signals within 250 ms give one analysis.
        if (chosenFile_.isEmpty() && !wait_->isActive())
            wait_->start();
    };
    connect(datasheet, &QAbstractItemModel::rowsInserted, this, changed);
    connect(datasheet, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(datasheet, &QAbstractItemModel::modelReset, this, changed);
    connect(datasheet, &QAbstractItemModel::dataChanged, this, changed);
}

void frmAnalysis::Refresh() {
    if (!wait_->isActive())
        wait_->start();
}

// True from the first change until the runner is no longer busy.
bool frmAnalysis::Analysing() const {
    return wait_->isActive() || runner_.Busy();
}

Analysis::AnalysisOptions frmAnalysis::Options() const {
    Analysis::AnalysisOptions options;
    options.grouping = Analysis::Grouping(cboGrouping->currentData().toInt());
    options.quantity = Analysis::Quantity(cboQuantity->currentData().toInt());
    options.confidence = spnConfidence->value() / 100;
    // The rows the user excluded in the rows table go into the options.
    options.excluded = rows->Excluded();
    return options;
}

// Tries the sources in a fixed order: the chosen file, then the open data file, then a datasheet
// with more than two rows. When none applies, it fills *problem and returns an empty source.
// Although const, it sets lblSource's text.
AnalysisSource frmAnalysis::Source(QString* problem) const {
    AnalysisSource source;
    if (!chosenFile_.isEmpty()) {
        source.path = chosenFile_;
        lblSource->setText("Rows of the chosen file: " + chosenFile_);
    } else if (!Param.DataFileName.isEmpty()) {
        source.path = Param.DataFileName;
        lblSource->setText("Rows of the open data file: " + Param.DataFileName);
    } else if (Data.grdResults.Rows() > 2) {
        source.datasheetBytes = AnalysisDatasheetBytes();
        lblSource->setText("Rows of the datasheet (no data file is open)");
    } else {
        lblSource->setText(QString());
        *problem = "No data file is open and the datasheet has no rows. Open a data file "
                   "in the main window, or choose one with \"Open file...\".";
    }
    return source;
}

void frmAnalysis::StartAnalysis() {
    // Stops the timer so a change that armed it does not start a second run straight after this
    // one.
    wait_->stop();
    QString problem;
    const AnalysisSource source = Source(&problem);
    if (!problem.isEmpty()) {
        // With shown_ cleared, copy and save return at once; AnalysisShown is still emitted, so a
        // listener learns that the attempt has ended.
        shown_.reset();
        ShowError(problem);
        Q_EMIT AnalysisShown();
        return;
    }
    lblStatus->setText("Analysing...");
    runner_.Request(source, Options());
}

void frmAnalysis::Show(std::shared_ptr<const AnalysisOutcome> outcome) {
    // The new outcome replaces the one the copy, plot and report actions use.
    shown_ = std::move(outcome);
    if (!shown_->error.isEmpty())
        ShowError(shown_->error);
    else
        ShowResults(*shown_);
    // If the runner has already taken another request, the status says so instead of showing the
    // figures ShowResults just wrote.
    if (runner_.Busy())
        lblStatus->setText("Analysing...");
    Q_EMIT AnalysisShown();
}

void frmAnalysis::ShowError(const QString& text) {
    lblError->setText(text);
    lblError->setVisible(true);
    // Figures of an earlier analysis must not pass for this one's.
    tblResults->clear();
    // Setting both counts to 0 also removes the header labels of the last results.
    tblResults->setRowCount(0);
    tblResults->setColumnCount(0);
    for (QLabel* label : {lblNotes, lblFatigue, lblExcluded}) label->clear();
    rows->SetRows(nullptr);
    AnalysisCharts::ClearChart(chtWeibull->chart());
    AnalysisCharts::ClearChart(chtFatigue->chart());
    lblStatus->setText("Nothing analysed.");
    for (QPushButton* b : {cmdCopy, cmdSavePlots, cmdSaveReport}) b->setEnabled(false);
}

void frmAnalysis::ShowResults(const AnalysisOutcome& outcome) {
    const Analysis::StrengthAnalysis& analysis = outcome.analysis;
    lblError->setVisible(false);
    const QStringList columns = Analysis::ResultColumns(analysis);
    const std::vector<QStringList> cells = Analysis::ResultRows(analysis);
    tblResults->clear();
    tblResults->setColumnCount(int(columns.size()));
    tblResults->setHorizontalHeaderLabels(columns);
    tblResults->setRowCount(int(cells.size()));
    // A cell past the last column is dropped. Column 0 is left-aligned and the figures in the
    // other columns are right-aligned.
    for (size_t r = 0; r < cells.size(); ++r)
        for (qsizetype c = 0; c < cells[r].size() && c < columns.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[r][c]);
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                          : Qt::AlignRight | Qt::AlignVCenter);
            tblResults->setItem(int(r), int(c), item);
        }
    tblResults->resizeColumnsToContents();

    const QStringList notes = Analysis::ResultNotes(analysis);
    lblNotes->setText(notes.join('\n'));
    lblNotes->setVisible(!notes.isEmpty());
    lblFatigue->setText(Analysis::FatigueLines(analysis).join('\n'));
    ShowExcluded(analysis);

    // Keeps the rows table at the same scroll position across a refresh.
    const int scrolled = tblRows->verticalScrollBar()->value();
    // Shares the outcome's rows: copying a large file's would hold the window up.
    rows->SetRows({shown_, &shown_->data->rows});
    tblRows->resizeColumnsToContents();
    tblRows->verticalScrollBar()->setValue(scrolled);

    AnalysisCharts::DrawWeibullPlot(chtWeibull->chart(), analysis, outcome.plots);
    AnalysisCharts::DrawFatiguePlot(chtFatigue->chart(), analysis, outcome.fatiguePoints);

    // For example, "120 rows analysed at" followed by the time of day, and the first 16 characters
    // of the file's digest when there is a snapshot.
    QString status = QString::number(outcome.data->rows.size()) + " rows analysed at " +
                     QDateTime::currentDateTime().toString("HH:mm:ss");
    if (outcome.snapshot)
        status += ", SHA-256 " + outcome.snapshot->sha256.left(16) + "...";
    lblStatus->setText(status);
    for (QPushButton* b : {cmdCopy, cmdSavePlots, cmdSaveReport}) b->setEnabled(true);
}

void frmAnalysis::ShowExcluded(const Analysis::StrengthAnalysis& analysis) {
    if (analysis.excluded.empty()) {
        lblExcluded->clear();
        lblExcluded->setVisible(false);
        return;
    }
    QStringList listed;
    // At most 12 rows are named. With 15 left out, 12 are listed, followed by "; and 3 more".
    for (size_t i = 0; i < analysis.excluded.size() && i < kAnalysisExcludedListed; ++i)
        listed << "row " + QString::number(analysis.excluded[i].line) + " (" +
                      analysis.excluded[i].reason + ")";
    QString text = "Left out: " + listed.join("; ");
    if (analysis.excluded.size() > kAnalysisExcludedListed)
        text += "; and " + QString::number(analysis.excluded.size() - kAnalysisExcludedListed) +
                " more (all are listed in the report)";
    lblExcluded->setText(text);
    lblExcluded->setVisible(true);
}

QString frmAnalysis::SuggestedName(const QString& suffix) const {
    // Without a snapshot (for example, datasheet rows), the name has no folder, such as
    // "analysis.png". With one, it sits beside the data file: "dir/run.dat" gives
    // "dir/run-analysis.png".
    if (!shown_ || !shown_->snapshot)
        return "analysis" + suffix;
    const QFileInfo file(shown_->snapshot->path);
    return file.dir().filePath(file.completeBaseName() + "-analysis" + suffix);
}

void frmAnalysis::cmdCopy_Click() {
    // Does nothing when the last attempt failed or no outcome has arrived.
    if (!shown_ || !shown_->error.isEmpty())
        return;
    Svc().dialogs->SetClipboardText(Analysis::ResultTsv(shown_->analysis));
    lblStatus->setText("The table was copied to the clipboard.");
}

void frmAnalysis::cmdSavePlots_Click() {
    if (!shown_ || !shown_->error.isEmpty())
        return;
    FileDialogRequest request;
    request.title = "SAVE PLOTS (two files: NAME-weibull.png and NAME-fatigue.png)";
    request.fileName = SuggestedName(".png");
    request.filter = "PNG images (*.png)|*.png";
    // The names written are not the one chosen: asked below about those.
    request.confirmOverwrite = false;
    const QString chosen = Svc().dialogs->SaveFileName(request);
    if (chosen.isEmpty())
        return;
    // "results.png" and "results" both give "results-weibull.png" and "results-fatigue.png".
    const QString base = AnalysisWithoutSuffix(chosen, ".png");
    const QString weibull = base + "-weibull.png";
    const QString fatigue = base + "-fatigue.png";
    QStringList existing;
    for (const QString& path : {weibull, fatigue})
        if (QFileInfo::exists(path))
            existing << path;
    // One question covers both files, whichever of them already exist.
    if (!existing.isEmpty() &&
        MsgBox("Replace the existing file(s)?\r" + existing.join('\r'),
               Mb::YesNo | Mb::Question, "SAVE PLOTS") != Mb::Yes)
        return;
    // Each file is checked and then written in turn, so if the fatigue plot fails, the Weibull
    // plot is already saved.
    for (const auto& [path, view] : {std::pair{weibull, chtWeibull}, std::pair{fatigue, chtFatigue}}) {
        if (shown_->snapshot && AnalysisSameFile(path, shown_->snapshot->path)) {
            MsgBox("That is the data file being analysed:\r" + path, Mb::Exclamation,
                   "PLOTS NOT SAVED");
            return;
        }
        // grab renders the view at its current size on screen.
        if (!view->grab().save(path, "PNG")) {
            MsgBox("The plot could not be saved to\r" + path, Mb::Exclamation, "PLOTS NOT SAVED");
            return;
        }
    }
    lblStatus->setText("Plots saved: " + weibull + " and " + fatigue);
}

void frmAnalysis::cmdSaveReport_Click() {
    if (!shown_ || !shown_->error.isEmpty())
        return;
    FileDialogRequest request;
    request.title = "SAVE REPORT";
    request.fileName = SuggestedName(".pdf");
    request.filter = "PDF documents (*.pdf)|*.pdf";
    const QString path = Svc().dialogs->SaveFileName(request);
    if (path.isEmpty())
        return;
    // The same guard as for the plots: the report must not replace the file the rows come from.
    if (shown_->snapshot && AnalysisSameFile(path, shown_->snapshot->path)) {
        MsgBox("That is the data file being analysed; choose another name for the report:\r" + path,
               Mb::Exclamation, "REPORT NOT SAVED");
        return;
    }
    Analysis::ReportSource source;
    // A datasheet analysis has no snapshot, so the report gets null; the data and the analysis are
    // always present in a shown outcome.
    source.snapshot = shown_->snapshot ? &*shown_->snapshot : nullptr;
    source.data = &*shown_->data;
    source.analysis = &shown_->analysis;
    source.programName = Prog.ProgramType;
    source.programVersion = Prog.VersionString;
    QString error;
    if (!Analysis::WriteStrengthReport(path, source, &error)) {
        MsgBox("The report could not be saved to\r" + path + "\r\r" + error, Mb::Exclamation,
               "REPORT NOT SAVED");
        return;
    }
    lblStatus->setText("Report saved: " + path);
}

void frmAnalysis::cmdOpenFile_Click() {
    FileDialogRequest request;
    request.title = "OPEN FILE TO ANALYSE";
    // Opens in the program's data directory, and the file picked must exist.
    request.directory = Data.DataDirectory;
    request.filter = kAnalysisOpenFilter;
    request.mustExist = true;
    const QString path = Svc().dialogs->OpenFileName(request);
    if (path.isEmpty())
        return;
    // A chosen file takes first place in Source, and datasheet changes no longer start an
    // analysis.
    chosenFile_ = path;
    cmdProgramRows->setVisible(true);
    StartAnalysis();
}

void frmAnalysis::cmdProgramRows_Click() {
    // Clearing the file makes Source fall back to the open data file or the datasheet, and
    // datasheet changes start analyses again.
    chosenFile_.clear();
    cmdProgramRows->setVisible(false);
    StartAnalysis();
}

void frmAnalysis::closeEvent(QCloseEvent* event) {
    // The position is saved when the window closes through close; the Close button also goes this
    // way.
    SaveWindowPosition(this);
    QDialog::closeEvent(event);
}

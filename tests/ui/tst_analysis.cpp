// The Analysis window, driven as a person would: opened from the menu and the
// button beside the grid, the groups of a bend file with their figures, the
// grouping, quantity and left-out rows, the copy, the plots and the report
// saved, files it cannot read, and a new result row during a run.

#include <QAbstractSeries>
#include <QAreaSeries>
#include <QLineSeries>
#include <QScatterSeries>
#include <QAction>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <optional>

#include "data/DataFile.h"
#include "data/DataGlobals.h"
#include "data/Datasheet.h"
#include "params/Parameters.h"
#include "support/QtTestServices.h"
#include "support/UiTest.h"
#include "ui/AnalysisRowsModel.h"
#include "ui/frmAnalysis.h"
#include "ui/frmMain.h"
#include "ui/grdResults.h"

namespace {

const char* const kAnalysisHeader =
    "N,i,g,d (\xB5m),e (%),s (MPa),v (\xB5m/s),e. (%/min),s. (MPa/s), s. nom,t (s),date,time,"
    "comments,df dc zo ga Eo Ea go/v start\r\n";

// The save dialog's title says which two files are written.
const char* const kAnalysisSavePlots = "SAVE PLOTS (two files: NAME-weibull.png and NAME-fatigue.png)";

const int kAnalysisSpeeds[] = {1, 10, 100, 1000};
// A spread of strengths around each speed's median.
const double kAnalysisSpread[] = {0.90, 0.95, 0.98, 1.00, 1.02, 1.05};

// The cells of one constant-speed bend row after the line number.
QStringList AnalysisRowCells(int n, double stress, int speed, const QString& comment) {
    const QString v = QString::number(speed) + ".0";
    return {"1", "1", "1234.5", QString::number(stress / 720, 'f', 3),
            QString::number(stress, 'f', 1), v, "12.500", "60.20", "60.00", "12.34",
            "24/05/17", QString("13:45:%1").arg(n % 60, 2, 10, QChar('0')), comment,
            "125 250 0 90 72 2.125 " + QString::number(speed) + " 24/05/17 13:44:58"};
}

// A row of the datasheet: its row number in the first, fixed column, then
// the file's fields from the line number on.
void AnalysisPutGridRow(int row, int line, double stress, int speed) {
    Data.grdResults.SetRowCells(row, QStringList{QString::number(row - 1), QString::number(line)} +
                                         AnalysisRowCells(line, stress, speed, ""));
}

double AnalysisStress(int speedIndex, int i) {
    // Stronger at higher speeds: about 13 % a decade.
    return 5000 * std::pow(1.13, speedIndex) * kAnalysisSpread[i];
}

// Four speeds a decade apart, six rows each; comments alternate "A" and "B".
QByteArray AnalysisBendFile() {
    QByteArray bytes(kAnalysisHeader);
    int n = 0;
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < 6; ++i) {
            ++n;
            const QStringList cells = AnalysisRowCells(n, AnalysisStress(s, i), kAnalysisSpeeds[s],
                                                       n % 2 ? "A" : "B");
            bytes += (QString::number(n) + ',' + cells.join(',') + "\r\n").toLatin1();
        }
    return bytes;
}

}  // namespace

class AnalysisWindowTest : public QObject {
    Q_OBJECT

private:
    QtTestServices services;
    ScriptedDialogs* dialogs = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<frmMain> window;

    QString Path(const QString& name) const { return dir.filePath(name); }
    void Write(const QString& name, const QByteArray& bytes) {
        QFile file(Path(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    void OpenDataFile(const QByteArray& bytes) {
        Write("d.dat", bytes);
        dialogs->ExpectInput("OPEN DATA FILE", Path("d.dat"));
        window->Button("cmdDataFile")->click();
        QCOMPARE(Param.DataFileName, Path("d.dat"));
    }
    // The window opened by its button, once its first analysis is shown.
    frmAnalysis* OpenAnalysis() {
        window->cmdAnalysis->click();
        frmAnalysis* analysis = window->analysis;
        if (analysis)
            WaitFor(analysis);
        return analysis;
    }
    static void WaitFor(frmAnalysis* analysis) {
        QTRY_VERIFY_WITH_TIMEOUT(!analysis->Analysing() && analysis->Shown(), 10000);
    }
    static int Column(const frmAnalysis* analysis, const QString& title) {
        for (int c = 0; c < analysis->tblResults->columnCount(); ++c)
            if (analysis->tblResults->horizontalHeaderItem(c)->text() == title)
                return c;
        return -1;
    }
    static QString Cell(const frmAnalysis* analysis, int row, const QString& title) {
        const int c = Column(analysis, title);
        const QTableWidgetItem* item = c < 0 ? nullptr : analysis->tblResults->item(row, c);
        return item ? item->text() : QString("<no cell %1>").arg(title);
    }
    // The "N" of the group whose key names the speed.
    static QString CountOfGroup(const frmAnalysis* analysis, const QString& key) {
        for (int r = 0; r < analysis->tblResults->rowCount(); ++r)
            if (Cell(analysis, r, "group") == key)
                return Cell(analysis, r, "N");
        return "<no group " + key + ">";
    }
    template <typename Series>
    static int SeriesOf(const QChartView* view) {
        int count = 0;
        for (QAbstractSeries* s : view->chart()->series()) count += qobject_cast<Series*>(s) != nullptr;
        return count;
    }
    static QModelIndex RowOfLine(frmAnalysis* analysis, int line) {
        QAbstractItemModel* model = analysis->tblRows->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, AnalysisRowsModel::Line).data().toInt() == line)
                return model->index(r, AnalysisRowsModel::Exclude);
        return {};
    }

private Q_SLOTS:
    void init() {
        QVERIFY(dir.isValid());
        services.Start();
        dialogs = services.dialogs.get();
        window = std::make_unique<frmMain>();
        window->Load();
        InitDatasheet();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        window.reset();
        const QString problems = services.Finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // The menu item and the button open one modeless window; the main
    // window stays usable beside it.
    void opensFromTheMenuAndTheButton() {
        OpenDataFile(AnalysisBendFile());
        QVERIFY(window->cmdAnalysis->isVisible());
        window->MenuItem("mnuGridAnalysis")->trigger();
        QPointer<frmAnalysis> first = window->analysis;
        QVERIFY(first);
        QTRY_VERIFY(first->isVisible());
        QVERIFY(!first->isModal());
        QVERIFY(window->isEnabled() && window->Button("cmdDataFile")->isEnabled());
        window->cmdAnalysis->click();
        QCOMPARE(window->analysis.data(), first.data());  // brought forward, not a second one
        first->cmdClose->click();
        QTRY_VERIFY(!first);  // closed and gone
        QVERIFY(OpenAnalysis() != nullptr);
        QVERIFY(window->analysis->isVisible());
    }

    void fourSpeedsShowFourGroupsWithFiguresAndPlots() {
        OpenDataFile(AnalysisBendFile());
        frmAnalysis* analysis = OpenAnalysis();
        QVERIFY(analysis);
        QVERIFY2(!analysis->lblError->isVisible(), qPrintable(analysis->lblError->text()));
        QVERIFY(analysis->lblSource->text().contains(Path("d.dat")));
        QCOMPARE(analysis->tblResults->rowCount(), 4);
        for (int r = 0; r < 4; ++r) {
            QCOMPARE(Cell(analysis, r, "N"), QString("6"));
            bool number = false;
            const double shape = Cell(analysis, r, "m (MLE)").toDouble(&number);
            QVERIFY2(number && shape > 1, qPrintable(Cell(analysis, r, "m (MLE)")));
            const double median = Cell(analysis, r, "median (MPa)").toDouble(&number);
            QVERIFY(number);
            // The median of six is the mean of the 3rd and 4th.
            QVERIFY(qAbs(median - AnalysisStress(r, 2) / 2 - AnalysisStress(r, 3) / 2) < 0.1);
        }
        QVERIFY(analysis->lblFatigue->text().contains("n_d"));
        // Every group: points, a fitted line and a shaded band.
        QCOMPARE(SeriesOf<QScatterSeries>(analysis->chtWeibull), 4);
        QCOMPARE(SeriesOf<QAreaSeries>(analysis->chtWeibull), 4);
        QCOMPARE(SeriesOf<QLineSeries>(analysis->chtWeibull), 4);
        // The rows of four speeds and their medians; the fitted line.
        QCOMPARE(SeriesOf<QScatterSeries>(analysis->chtFatigue), 5);
        QCOMPARE(analysis->tblRows->model()->rowCount(), 24);
    }

    void groupingAndQuantityChangeTheTable_data() {
        QTest::addColumn<int>("grouping");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QStringList>("counts");
        QTest::addColumn<QString>("medianTitle");
        QTest::newRow("no grouping") << 2 << 0 << QStringList{"24"} << "median (MPa)";
        QTest::newRow("by comment") << 1 << 0 << QStringList{"12", "12"} << "median (MPa)";
        QTest::newRow("strain by speed")
            << 0 << 1 << QStringList{"6", "6", "6", "6"} << "median (%)";
    }
    void groupingAndQuantityChangeTheTable() {
        QFETCH(int, grouping);
        QFETCH(int, quantity);
        QFETCH(QStringList, counts);
        QFETCH(QString, medianTitle);
        OpenDataFile(AnalysisBendFile());
        frmAnalysis* analysis = OpenAnalysis();
        QVERIFY(analysis);
        analysis->cboGrouping->setCurrentIndex(grouping);
        analysis->cboQuantity->setCurrentIndex(quantity);
        WaitFor(analysis);
        QStringList shown;
        for (int r = 0; r < analysis->tblResults->rowCount(); ++r) shown << Cell(analysis, r, "N");
        QCOMPARE(shown, counts);
        QVERIFY(Column(analysis, medianTitle) >= 0);
        // The strain of every row is its stress / 720 (in %).
        if (quantity == 1)
            QVERIFY(qAbs(Cell(analysis, 0, medianTitle).toDouble() -
                         (AnalysisStress(0, 2) + AnalysisStress(0, 3)) / 2 / 720) < 0.002);
    }

    void leavingOutARowChangesNAndListsIt() {
        OpenDataFile(AnalysisBendFile());
        frmAnalysis* analysis = OpenAnalysis();
        QVERIFY(analysis);
        const QString key = Cell(analysis, 0, "group");
        const QModelIndex tick = RowOfLine(analysis, 3);
        QVERIFY(tick.isValid());
        QVERIFY(analysis->tblRows->model()->setData(tick, Qt::Checked, Qt::CheckStateRole));
        WaitFor(analysis);
        QCOMPARE(CountOfGroup(analysis, key), QString("5"));
        QVERIFY2(analysis->lblExcluded->text().contains("row 3 (excluded by the user)"),
                 qPrintable(analysis->lblExcluded->text()));
        // The person writes a reason of their own.
        QAbstractItemModel* model = analysis->tblRows->model();
        const QModelIndex reason = model->index(tick.row(), AnalysisRowsModel::Reason);
        QVERIFY(model->flags(reason) & Qt::ItemIsEditable);
        QVERIFY(model->setData(reason, "scratched while loading", Qt::EditRole));
        WaitFor(analysis);
        QVERIFY2(analysis->lblExcluded->text().contains("row 3 (scratched while loading)"),
                 qPrintable(analysis->lblExcluded->text()));
        // Taken back in, it counts again.
        QVERIFY(model->setData(RowOfLine(analysis, 3), Qt::Unchecked, Qt::CheckStateRole));
        WaitFor(analysis);
        QCOMPARE(CountOfGroup(analysis, key), QString("6"));
        QVERIFY(!analysis->lblExcluded->text().contains("row 3"));
    }

    // The clipboard holds the table as shown: the titles, then a line per group.
    void copyPutsTheTableOnTheClipboard() {
        OpenDataFile(AnalysisBendFile());
        frmAnalysis* analysis = OpenAnalysis();
        QVERIFY(analysis);
        analysis->cmdCopy->click();
        const QStringList lines = dialogs->clipboard.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        QStringList titles;
        for (int c = 0; c < analysis->tblResults->columnCount(); ++c)
            titles << analysis->tblResults->horizontalHeaderItem(c)->text();
        QCOMPARE(lines[0], titles.join('\t'));
        for (int r = 0; r < 4; ++r) {
            QStringList cells;
            for (int c = 0; c < analysis->tblResults->columnCount(); ++c)
                cells << analysis->tblResults->item(r, c)->text();
            QCOMPARE(lines[r + 1], cells.join('\t'));
        }
    }

    void savePlotsWritesTwoImages() {
        OpenDataFile(AnalysisBendFile());
        frmAnalysis* analysis = OpenAnalysis();
        QVERIFY(analysis);
        dialogs->ExpectInput(kAnalysisSavePlots, Path("plots.png"));
        analysis->cmdSavePlots->click();
        for (const char* name : {"plots-weibull.png", "plots-fatigue.png"}) {
            const QImage image(Path(name));
            QVERIFY2(!image.isNull(), name);
            QVERIFY(image.width() >= 300 && image.height() >= 250);
        }
        QVERIFY(!QFile::exists(Path("plots.png")));
        // The files are there now: replacing them is asked, and No keeps them.
        Write("plots-fatigue.png", "kept");
        dialogs->ExpectInput(kAnalysisSavePlots, Path("plots.png")).Expect("SAVE PLOTS", Mb::No);
        analysis->cmdSavePlots->click();
        QFile kept(Path("plots-fatigue.png"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
    }

    void saveReportWritesAPdf() {
        OpenDataFile(AnalysisBendFile());
        frmAnalysis* analysis = OpenAnalysis();
        QVERIFY(analysis);
        dialogs->ExpectInput("SAVE REPORT", Path("report.pdf"));
        analysis->cmdSaveReport->click();
        QFile report(Path("report.pdf"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        QVERIFY(report.read(5) == "%PDF-");
    }

    // A place no report can be written: a read-only folder, or below a file.
    void aReportThatCannotBeWrittenIsTold_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-only folder") << "locked" << true;
        QTest::newRow("below a file") << "d.dat" << false;
    }
    void aReportThatCannotBeWrittenIsTold() {
        QFETCH(QString, folder);
        QFETCH(bool, readOnly);
        OpenDataFile(AnalysisBendFile());
        if (readOnly) {
            QVERIFY(QDir(dir.path()).mkdir(folder));
            QVERIFY(QFile::setPermissions(Path(folder), QFile::ReadOwner | QFile::ExeOwner));
            QFile probe(Path(folder) + "/probe");
            if (probe.open(QIODevice::WriteOnly)) {
                probe.close();
                probe.remove();
                QSKIP("this account writes into read-only folders (root)");
            }
        }
        frmAnalysis* analysis = OpenAnalysis();
        QVERIFY(analysis);
        const QString path = Path(folder) + "/report.pdf";
        dialogs->ExpectInput("SAVE REPORT", path).Expect("REPORT NOT SAVED");
        analysis->cmdSaveReport->click();
        QVERIFY(dialogs->Last().text.contains(path));
        QVERIFY(!QFile::exists(path));
        QVERIFY(analysis->isVisible());
    }

    void aFileItCannotReadIsTold_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbled") << QByteArray("\x01\x02\xff\xfe garbage\r\n\x00\x00 more", 24);
        QTest::newRow("header only") << QByteArray(kAnalysisHeader);
        QTest::newRow("another layout") << QByteArray("a,b,c\r\n1,2,3\r\n");
        QTest::newRow("empty") << QByteArray();
    }
    void aFileItCannotReadIsTold() {
        QFETCH(QByteArray, bytes);
        OpenDataFile(AnalysisBendFile());
        frmAnalysis* analysis = OpenAnalysis();
        QVERIFY(analysis);
        QCOMPARE(analysis->tblResults->rowCount(), 4);
        Write("bad.dat", bytes);
        dialogs->ExpectInput("OPEN FILE TO ANALYSE", Path("bad.dat"));
        analysis->cmdOpenFile->click();
        WaitFor(analysis);
        QVERIFY(analysis->lblError->isVisible());
        QVERIFY(!analysis->lblError->text().trimmed().isEmpty());
        QVERIFY(analysis->lblSource->text().contains(Path("bad.dat")));
        // No figures of the file shown before stand beside the message.
        QCOMPARE(analysis->tblResults->rowCount(), 0);
        QVERIFY(!analysis->cmdSaveReport->isEnabled() && !analysis->cmdCopy->isEnabled());
        QVERIFY(analysis->chtWeibull->chart()->series().isEmpty());
        // Back to the open data file.
        QVERIFY(analysis->cmdProgramRows->isVisible());
        analysis->cmdProgramRows->click();
        WaitFor(analysis);
        QVERIFY(!analysis->cmdProgramRows->isVisible());
        QVERIFY(!analysis->lblError->isVisible());
        QVERIFY(analysis->lblSource->text().contains(Path("d.dat")));
        QCOMPARE(analysis->tblResults->rowCount(), 4);
    }

    // Without a data file the rows of the datasheet are analysed.
    void withoutADataFileTheDatasheetRowsAreAnalysed() {
        QVERIFY(Param.DataFileName.isEmpty());
        for (int i = 0; i < 6; ++i) {
            AnalysisPutGridRow(Data.grdResults.AddRow(), i + 1, AnalysisStress(0, i), 10);
        }
        frmAnalysis* analysis = OpenAnalysis();
        QVERIFY(analysis);
        QVERIFY2(!analysis->lblError->isVisible(), qPrintable(analysis->lblError->text()));
        QVERIFY(analysis->lblSource->text().contains("datasheet"));
        QCOMPARE(analysis->tblResults->rowCount(), 1);
        QCOMPARE(Cell(analysis, 0, "group"), QString("10 \u00b5m/s"));
        QCOMPARE(Cell(analysis, 0, "N"), QString("6"));
        QVERIFY(analysis->Shown() && !analysis->Shown()->snapshot);
    }

    // Result rows arriving as a run reports them: the table follows, and a
    // burst of rows costs a few analyses, not one per row.
    void newRowsDuringARunRefreshTheTable() {
        OpenDataFile(AnalysisBendFile());
        frmAnalysis* analysis = OpenAnalysis();
        QVERIFY(analysis);
        const QString key = Cell(analysis, 1, "group");
        QCOMPARE(CountOfGroup(analysis, key), QString("6"));
        QSignalSpy shown(analysis, &frmAnalysis::AnalysisShown);
        const int burst = 20;
        for (int i = 0; i < burst; ++i) {
            const int row = Data.grdResults.AddRow();
            AnalysisPutGridRow(row, row - 1, AnalysisStress(1, i % 6), kAnalysisSpeeds[1]);
            QCOMPARE(AppendResultRows(row, row), 1);
        }
        QTRY_COMPARE_WITH_TIMEOUT(CountOfGroup(analysis, key), QString::number(6 + burst), 10000);
        WaitFor(analysis);
        QVERIFY2(shown.count() <= 3, qPrintable(QString::number(shown.count())));
    }

    // A large file is analysed on a worker: the window's events keep coming.
    void aLargeFileLeavesTheWindowResponsive() {
        QByteArray bytes(kAnalysisHeader);
        bytes.reserve(100000 * 130);
        for (int n = 1; n <= 100000; ++n) {
            const int s = n % 4;
            const QStringList cells =
                AnalysisRowCells(n, AnalysisStress(s, n % 6) * (1 + (n % 97) / 970.0),
                                 kAnalysisSpeeds[s], "");
            bytes += (QString::number(n) + ',' + cells.join(',') + "\r\n").toLatin1();
        }
        Write("large.dat", bytes);
        OpenDataFile(AnalysisBendFile());
        frmAnalysis* analysis = OpenAnalysis();
        QVERIFY(analysis);
        // An event posted as the analysis starts is answered while it still
        // runs: the window's thread is free. Analysing on that thread would
        // answer it only once the figures were shown.
        std::optional<bool> answeredWhileAnalysing;
        dialogs->ExpectInput("OPEN FILE TO ANALYSE", Path("large.dat"));
        analysis->cmdOpenFile->click();
        QTimer::singleShot(0, analysis, [&] { answeredWhileAnalysing = analysis->Analysing(); });
        QTRY_VERIFY_WITH_TIMEOUT(analysis->tblRows->model()->rowCount() == 100000, 30000);
        QVERIFY(answeredWhileAnalysing.has_value());
        QVERIFY(*answeredWhileAnalysing);
        QCOMPARE(analysis->tblResults->rowCount(), 4);
    }
};

KORVANE_UI_TEST(AnalysisWindowTest)
#include "tst_analysis.moc"

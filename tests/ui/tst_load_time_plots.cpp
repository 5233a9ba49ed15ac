// The load-time plots window with a record filled by hand: captions by
// experiment type, which series each point is drawn in, the dots button,
// copying, the files saved on closing (and never over another test's), the
// layout rules, the enlarged chart, and Review in the main window.

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QTemporaryDir>
#include <QTimer>
#include <QValueAxis>
#include <QtTest>
#include <memory>

#include "params/Parameters.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "support/QtTestServices.h"
#include "support/UiTest.h"
#include "tension/TensionAnalysis.h"
#include "ui/Chart.h"
#include "ui/frmBigPlot.h"
#include "ui/frmLoadTimePlots.h"
#include "ui/frmMain.h"
#include "ui/frmOptions.h"

namespace {

// A rising load up to the maximum at `maximum`, falling after it; the other
// quantities are distinct functions of the row so a mix-up shows.
void FillResult(int count, int first, int maximum, int exptType, const QString& identifier) {
    // The whole result is reset first, so no rows from an earlier, longer fill remain beyond
    // count.
    TensionResult = TensionResultGlobals{};
    AnalysedRecord& r = TensionResult.record;
    r.count = count;
    r.first = first;
    r.maximum = maximum;
    // Row i has time 0.25 i. The load rises by 0.5 per row up to the maximum and then falls by 3
    // per row. With maximum 50: load[50] = 25 and load[51] = 22.
    for (int i = 0; i < count; ++i) {
        const auto at = size_t(i);
        r.time[at] = 0.25 * i;
        r.load[at] = i <= maximum ? 0.5 * i : 0.5 * maximum - 3.0 * (i - maximum);
        // Stress, strain, position and speed use different factors. A chart that plots the wrong
        // quantity therefore gives a different number at the same row.
        r.stress[at] = 40.0 * r.load[at];
        r.strain[at] = 0.01 * r.load[at];
        r.position[at] = 100 * i;
        r.speed[at] = 50.0 + i;
    }
    TensionResult.valid = true;
    TensionResult.experimentType = exptType;
    TensionResult.identifier = identifier;
}

// The record's text as the window is given it; the window must pass it on
// unchanged.
QString RecordTextForTest() {
    // The text depends only on the identifier and the row count, so a test can tell which result a
    // window copied or saved.
    return "record " + TensionResult.identifier + "\r\nrows\t" +
           QString::number(TensionResult.record.count) + "\r\n";
}

// Reads a point from the chart's table, where null marks a row that the series does not draw.
const Chart::TablePoint& PointOf(const frmLoadTimePlots& w, int chart, int series, int row) {
    return Chart::TableOf(w.MSChart[size_t(chart)]->chart())->points[size_t(series)][size_t(row)];
}

// The drawn pieces of table series `series` (1-based) of a chart, by kind.
int Drawn(const QChart* chart, int series, QAbstractSeries::SeriesType type) {
    // One table series can be drawn as several pieces, so pieces are counted. For example, series
    // 2 is split around the analysed stretch.
    int pieces = 0;
    for (const QAbstractSeries* s : chart->series())
        if (Chart::TableSeriesOf(s) == series && s->type() == type)
            ++pieces;
    return pieces;
}

QString AxisTitle(const QChart* chart, Qt::Orientation orientation) {
    // Takes the first axis of that orientation; each chart here has one per side.
    return chart->axes(orientation).front()->titleText();
}

QByteArray FileBytes(const QString& name) {
    QFile file(name);
    // An unreadable file gives a marker text, so a comparison fails with a visible value instead
    // of matching empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

}  // namespace

class LoadTimePlotsTest : public QObject {
    Q_OBJECT

private:
    QtTestServices services;
    ScriptedDialogs* dialogs = nullptr;
    // Replaced in every init, so each test saves into a fresh empty folder. The old folder is
    // removed as its QTemporaryDir is destroyed.
    std::unique_ptr<QTemporaryDir> dataFolder;

    QString Folder() const { return dataFolder->path(); }
    QString InFolder(const QString& name) const { return QDir(Folder()).filePath(name); }

private Q_SLOTS:
    void init() {
        services.Start(ProgramKind::Kortel);
        dialogs = services.dialogs.get();
        dataFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(dataFolder->isValid());
        // The saved files go beside this data file, named after the result's identifier, so they
        // land in the test's own folder.
        Param.DataFileName = InFolder("fibers.txt");
        // Both saving options start off, so only tests that turn them on write files.
        Param.SaveLoadTimeData = false;
        Param.SaveLoadTimePlots = false;
        Param.PlotsShowDots = true;
        // The default fill has 60 rows, analysed from row 10 to the maximum at 50, with experiment
        // type 1.
        FillResult(60, 10, 50, 1, "20261213_101500_007");
    }
    void cleanup() {
        TensionResult = TensionResultGlobals{};
        const QString problems = services.Finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    void captionsAndLabelsFollowTheExperimentType() {
        struct Case {
            int exptType;
            const char* captions[3];
            const char* labels[3];
        };
        // The cases are listed in experiment-type order, so cases[t] also fills second[t] below.
        const Case cases[] = {
            {0, {"LOAD vs TIME", "STRESS vs TIME", "STRAIN vs TIME"},
             {"load (N)", "stress (MPa)", "strain (%)"}},
            {1, {"LOAD vs TIME", "STRESS vs TIME", "SPEED vs TIME"},
             {"load (N)", "stress (MPa)", "speed (\xB5m/s)"}},
            {2, {"LOAD vs TIME", "STRAIN vs TIME", "SPEED vs TIME"},
             {"load (N)", "strain (%)", "speed (\xB5m/s)"}},
            {3, {"LOAD vs TIME", "POSITION vs TIME", "SPEED vs TIME"},
             {"load (N)", "position (\xB5m)", "speed (\xB5m/s)"}},
        };
        for (const Case& c : cases) {
            FillResult(60, 10, 50, c.exptType, "20261213_101500_007");
            // The window is given the text function itself, not a copy of the text.
            frmLoadTimePlots window(RecordTextForTest);
            window.ShowResult();
            for (int k = 0; k < 3; ++k) {
                const QChart* chart = window.MSChart[size_t(k)]->chart();
                QCOMPARE(window.lblCaption[size_t(k)]->text(), QString(c.captions[k]));
                QCOMPARE(AxisTitle(chart, Qt::Vertical), QString::fromLatin1(c.labels[k]));
                QCOMPARE(AxisTitle(chart, Qt::Horizontal), QString("time (s)"));
            }
            // The second chart's values are the quantity its caption names.
            const double load = TensionResult.record.load[20];
            // At row 20 the load is 10. Stress is then 400 for types 0 and 1, strain is 0.1 for
            // type 2, and position is 2000 for type 3.
            const double second[] = {40.0 * load, 40.0 * load, 0.01 * load, 100.0 * 20};
            QCOMPARE(PointOf(window, 1, 0, 20).y, second[c.exptType]);
        }
    }

    // Analysed rows (first to maximum inclusive) are drawn in series 1 only,
    // the rest in series 2 only, and series 2 is never joined across the
    // analysed stretch.
    void eachPointIsDrawnInTheSeriesItBelongsTo() {
        frmLoadTimePlots window(RecordTextForTest);
        window.ShowResult();
        struct Row {
            int row;
            bool inAnalysed;
        };
        // These rows sit on both edges of the analysed stretch, 9/10 and 50/51, plus its middle
        // and the record's ends.
        for (const Row r : {Row{0, false}, Row{9, false}, Row{10, true}, Row{30, true},
                            Row{50, true}, Row{51, false}, Row{59, false}}) {
            for (int k = 0; k < 3; ++k) {
                // Every row is drawn in exactly one of the two series, and at the same time 0.25 ×
                // row in both.
                QCOMPARE(PointOf(window, k, 0, r.row).null, !r.inAnalysed);
                QCOMPARE(PointOf(window, k, 1, r.row).null, r.inAnalysed);
                QCOMPARE(PointOf(window, k, 0, r.row).x, 0.25 * r.row);
                QCOMPARE(PointOf(window, k, 1, r.row).x, 0.25 * r.row);
            }
        }
        const QChart* load = window.MSChart[0]->chart();
        // At the maximum the load is 0.5 × 50 = 25.
        QCOMPARE(PointOf(window, 0, 0, 50).y, 25.0);  // the maximum
        QCOMPARE(Drawn(load, 1, QAbstractSeries::SeriesTypeLine), 1);
        // Series 2 is drawn in two line pieces, rows 0–9 and 51–59, so no line crosses the
        // analysed stretch.
        QCOMPARE(Drawn(load, 2, QAbstractSeries::SeriesTypeLine), 2);
        const auto* markers = [&]() -> const QScatterSeries* {
            for (const QAbstractSeries* s : load->series())
                if (Chart::TableSeriesOf(s) == 1 && s->type() == QAbstractSeries::SeriesTypeScatter)
                    return static_cast<const QScatterSeries*>(s);
            return nullptr;
        }();
        QVERIFY(markers);
        // 41 markers are rows 10 to 50 inclusive. The first is row 10: time 2.5, load 5.
        QCOMPARE(markers->count(), 41);
        QCOMPARE(markers->at(0), QPointF(2.5, 5.0));

        // Analysed from the first row: nothing of series 2 before it.
        FillResult(20, 0, 19, 0, "20261213_101501_008");
        // With count 20, first 0 and maximum 19, every row is analysed and series 2 gets no line
        // piece at all.
        window.ShowResult();
        QVERIFY(!PointOf(window, 0, 0, 0).null);
        QVERIFY(PointOf(window, 0, 1, 0).null);
        QCOMPARE(Drawn(window.MSChart[0]->chart(), 2, QAbstractSeries::SeriesTypeLine), 0);
    }

    void dotsButtonFlipsTheStoredFlagAndTheMarkers() {
        // With the flag off before the window opens, series 1 is lines only and has no markers.
        Param.PlotsShowDots = false;
        frmLoadTimePlots window(RecordTextForTest);
        window.ShowResult();
        for (QChartView* view : window.MSChart) {
            QCOMPARE(Drawn(view->chart(), 1, QAbstractSeries::SeriesTypeScatter), 0);
            QCOMPARE(Drawn(view->chart(), 1, QAbstractSeries::SeriesTypeLine), 1);
        }
        // Each click flips the stored flag and redraws all three charts. With dots on, both series
        // get markers.
        window.cmdDots->click();
        QVERIFY(Param.PlotsShowDots);
        for (QChartView* view : window.MSChart) {
            QCOMPARE(Drawn(view->chart(), 1, QAbstractSeries::SeriesTypeScatter), 1);
            QCOMPARE(Drawn(view->chart(), 2, QAbstractSeries::SeriesTypeScatter), 1);
        }
        window.cmdDots->click();
        QVERIFY(!Param.PlotsShowDots);
        // After the second click the markers are gone again; the third chart is checked here.
        QCOMPARE(Drawn(window.MSChart[2]->chart(), 2, QAbstractSeries::SeriesTypeScatter), 0);
    }

    void copyPutsTheRecordOnTheClipboard() {
        frmLoadTimePlots window(RecordTextForTest);
        window.ShowResult();
        // The clipboard holds other text first, so a copy that wrote nothing would be caught.
        dialogs->clipboard = "something else";
        dialogs->Expect("DATA IN CLIPBOARD");
        window.cmdCopy->click();
        QCOMPARE(dialogs->Last().text, QString("All data have been copied to the clipboard"));
        QCOMPARE(dialogs->Last().style, Mb::Information);
        QCOMPARE(dialogs->clipboard, RecordTextForTest());
    }

    // Another test's .dat under the identifier stays as it was; this result's
    // files take the first free suffix, and closing again rewrites them.
    void closeSavesDataAndPictureUnderAFreeName() {
        const QString id = TensionResult.identifier;
        {
            // A file from another test takes the plain identifier name. Its scope closes it before
            // the window saves.
            QFile other(InFolder(id + ".dat"));
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("another test");
        }
        Param.SaveLoadTimeData = true;
        Param.SaveLoadTimePlots = true;
        // Kept on the heap because Close deletes the window. Its size is read before the click,
        // and the pointer is not used afterwards.
        auto* window = new frmLoadTimePlots(RecordTextForTest);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->ShowResult();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QSize shown = window->size();
        window->cmdClose->click();
        QCOMPARE(FileBytes(InFolder(id + ".dat")), QByteArray("another test"));
        // Since the plain name is taken, the data gets the first free suffix, _2, and not _1.
        QCOMPARE(FileBytes(InFolder(id + "_2.dat")), RecordTextForTest().toLatin1());
        const QImage picture(InFolder(id + "_2.jpg"));
        // The picture is the window as shown, at the same size.
        QCOMPARE(picture.size(), shown);

        // A second window for the same identifier writes over the _2 files. The folder ends with
        // three files: the other test's .dat, _2.dat and _2.jpg.
        frmLoadTimePlots again(RecordTextForTest);
        again.ShowResult();
        again.cmdClose->click();
        QVERIFY(!QFile::exists(InFolder(id + "_3.dat")));
        QVERIFY(!QFile::exists(InFolder(id + "_3.jpg")));
        QCOMPARE(QDir(Folder()).entryList(QDir::Files).size(), 3);
    }

    void closeWithBothOptionsOffSavesNothing() {
        frmLoadTimePlots window(RecordTextForTest);
        window.ShowResult();
        window.cmdClose->click();
        // Both options are still off from init, so the folder stays empty.
        QVERIFY(QDir(Folder()).entryList(QDir::Files).isEmpty());
    }

    // The options window's boxes are what Close goes by.
    void optionsBoxesReachClose() {
        {
            // The boxes start from the stored options, both off. By the time this window is gone,
            // ticking the data box has reached what Close reads.
            frmOptions options;
            QVERIFY(!options.chkSaveLTData->isChecked());
            QVERIFY(!options.chkSaveLTPlots->isChecked());
            options.chkSaveLTData->click();
        }
        frmLoadTimePlots window(RecordTextForTest);
        window.ShowResult();
        window.cmdClose->click();
        // Only the data file is written, and under the plain identifier, since no file of that
        // name existed.
        QCOMPARE(QDir(Folder()).entryList(QDir::Files),
                 QStringList{TensionResult.identifier + ".dat"});
    }

    void aFailedSaveIsReported() {
        // The gone folder does not exist, so both saves fail. Each failure is reported in turn:
        // data first, then plots.
        Param.DataFileName = InFolder("gone/fibers.txt");
        Param.SaveLoadTimeData = true;
        Param.SaveLoadTimePlots = true;
        frmLoadTimePlots window(RecordTextForTest);
        window.ShowResult();
        dialogs->Expect("LOAD/TIME DATA NOT SAVED").Expect("LOAD/TIME PLOTS NOT SAVED");
        window.cmdClose->click();
        // The data message names the full path that could not be written.
        QVERIFY(dialogs->shown[0].text.contains(InFolder("gone/" + TensionResult.identifier + ".dat")));
        QCOMPARE(dialogs->Last().style, Mb::Exclamation);

        // An empty data file name leaves no folder to save in. One message covers both files,
        // though both options are still on.
        Param.DataFileName.clear();
        frmLoadTimePlots noFile(RecordTextForTest);
        noFile.ShowResult();
        dialogs->Expect("LOAD/TIME FILES NOT SAVED");
        noFile.cmdClose->click();
    }

    // Sizes by the rules in twips (15 to the pixel) of the outer size.
    void layoutFollowsTheSizeAndStopsAtTheMinimum() {
        frmLoadTimePlots window(RecordTextForTest);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(300, 200);
        // The minimum outer size of 14040 × 6315 twips is 936 × 421 pixels, so a resize to 300 ×
        // 200 stops there.
        QVERIFY(window.frameGeometry().width() >= 14040 / 15);
        QVERIFY(window.frameGeometry().height() >= 6315 / 15);
        window.resize(1500, 750);
        const int w = window.frameGeometry().width() * 15;
        const int h = window.frameGeometry().height() * 15;
        // The three charts share the width left after 360 twips. At an outer width of 1500 px: w =
        // 22500, chartWidth = 7380 twips = 492 px, and chart k starts at 500 k px.
        const int chartWidth = (w - 360) / 3;
        for (int k = 0; k < 3; ++k) {
            const QRect chart = window.MSChart[size_t(k)]->geometry();
            QCOMPARE(chart.width(), chartWidth / 15);
            // At an outer height of 750 px the charts are (11250 − 1860) / 15 = 626 px tall,
            // starting at 28 px.
            QCOMPARE(chart.height(), (h - 1860) / 15);
            QCOMPARE(chart.top(), 420 / 15);
            QCOMPARE(chart.left(), (chartWidth + 120) * k / 15);
            QCOMPARE(window.lblCaption[size_t(k)]->geometry().width(), chart.width());
            // Each caption sits above its chart and is exactly as wide.
            QVERIFY(window.lblCaption[size_t(k)]->geometry().bottom() < chart.top());
        }
        for (QPushButton* button : {window.cmdDots, window.cmdCopy, window.cmdClose})
            QCOMPARE(button->geometry().top(), (h - 915) / 15);
    }

    void positionAndSizeAreRemembered() {
        QRect kept;
        {
            // Geometry set on this window is kept when it goes and given back to the next window
            // that opens.
            frmLoadTimePlots window(RecordTextForTest);
            window.setGeometry(40, 60, 1100, 520);
            kept = window.geometry();
        }
        frmLoadTimePlots reopened(RecordTextForTest);
        QCOMPARE(reopened.geometry(), kept);
    }

    void aChartOpensEnlargedWithItsCaption() {
        frmLoadTimePlots window(RecordTextForTest);
        window.ShowResult();
        QString title;
        int rows = -1;
        // Chart_Click opens the enlarged plot modally. The timer reads it from inside that plot's
        // loop and accepts it so Chart_Click returns.
        QTimer::singleShot(0, [&] {
            auto* plot = qobject_cast<frmBigPlot*>(QApplication::activeModalWidget());
            if (!plot)
                return;
            title = plot->windowTitle();
            const Chart::SeriesTable* table = Chart::TableOf(plot->MSChart1->chart());
            rows = table ? table->Rows() : -1;
            plot->accept();
        });
        // Index 2 is the third chart. For type 1 that is speed, and the enlarged copy has all 60
        // rows.
        window.Chart_Click(2);
        QCOMPARE(title, QString("SPEED vs TIME"));
        QCOMPARE(rows, 60);
    }

    // The chart set-up the strip and pullout plots share: k series of one
    // null row, yellow and red markers, regression on all but series 2.
    void severalSeriesSetUp() {
        QChart chart;
        // Three series, each starting with one null row until SetRows gives them more.
        Chart::SetUpSeries(&chart, 3);
        const Chart::SeriesTable& table = *Chart::TableOf(&chart);
        QCOMPARE(int(table.points.size()), 3);
        QCOMPARE(table.Rows(), 1);
        for (const auto& series : table.points)
            QVERIFY(series[0].null);
        QCOMPARE(table.looks[0].fill, QColor(255, 255, 0));
        QCOMPARE(table.looks[1].fill, QColor(255, 0, 0));
        // The third series has no fill colour set.
        QVERIFY(!table.looks[2].fill.isValid());
        QVERIFY(table.looks[0].regression && !table.looks[1].regression && table.looks[2].regression);
        QVERIFY(table.looks[0].markers && !table.looks[0].lines);

        // Points y = 2x + 1 in series 1: its regression line runs through them.
        Chart::SetRows(&chart, 4);
        // After SetRows makes four rows, series 1 gets points on y = 2x + 1. Series 2 gets a
        // single point, which must not enter series 1's fit.
        for (int i = 0; i < 4; ++i)
            Chart::TableOf(&chart)->points[0][size_t(i)] = {double(i), 2.0 * i + 1, false};
        Chart::TableOf(&chart)->points[1][0] = {9, 9, false};
        Chart::DrawTable(&chart);
        const QLineSeries* fit = nullptr;
        for (QAbstractSeries* s : chart.series())
            if (Chart::TableSeriesOf(s) == 0)
                fit = qobject_cast<QLineSeries*>(s);
        QVERIFY(fit);
        // The fit spans series 1's x range, 0 to 3, giving y = 1 and y = 7.
        QCOMPARE(fit->count(), 2);
        QCOMPARE(fit->at(0), QPointF(0, 1));
        QCOMPARE(fit->at(1), QPointF(3, 7));
        QCOMPARE(fit->pen().color(), QColor(0, 0, 255));
    }

    // The program's own window copies and saves the record's text: a
    // header, then one line per sample with an empty line before the first
    // analysed sample and after the maximum.
    void theProgramsWindowCopiesAndSavesTheRecordText() {
        // Six samples, analysed from 2 to the maximum at 3, with data saving on for the Close at
        // the end.
        FillResult(6, 2, 3, 1, "20261213_101700_011");
        Param.SaveLoadTimeData = true;
        frmMain main;
        main.Load();
        main.Button("cmdReview")->click();
        QVERIFY(main.loadTimePlots);
        dialogs->Expect("DATA IN CLIPBOARD");
        main.loadTimePlots->cmdCopy->click();
        const QStringList lines = dialogs->clipboard.split("\r\n");
        // The lines are: the header; samples 0 and 1; an empty line; samples 2 and 3; an empty
        // line; samples 4 and 5; then the empty text after the final CR LF.
        QCOMPARE(lines.size(), 1 + 6 + 2 + 1);  // the last CR LF ends the text
        QCOMPARE(lines[0], QString::fromUtf8("position (\u00b5m)\ttime (s)\tload (N)\tstress (MPa)"
                                             "\tstrain (%)\tspeed (\u00b5m/s)"));
        QCOMPARE(lines[1].split('\t').size(), 6);
        QVERIFY(lines[3].isEmpty());  // before the first analysed sample
        QVERIFY(lines[6].isEmpty());  // after the maximum
        QVERIFY(lines[9].isEmpty());
        // Sample 2's position is 100 × 2 = 200, in the first column.
        QCOMPARE(lines[4].split('\t')[0], QString("200"));  // sample 2's position
        main.loadTimePlots->cmdClose->click();
        // The file saved on Close holds exactly the text that was copied.
        QCOMPARE(QString::fromLatin1(FileBytes(InFolder("20261213_101700_011.dat"))),
                 dialogs->clipboard);
    }

    void reviewShowsTheLastRunOrSaysThereIsNone() {
        // There is no valid result, even though the text function is set. Review stays enabled but
        // only says there is nothing, and opens no window.
        TensionResult = TensionResultGlobals{};
        frmMain main;
        main.Load();
        main.loadTimeText = RecordTextForTest;
        QVERIFY(main.Button("cmdReview")->isEnabled());
        dialogs->Expect("NOTHING TO REVIEW");
        main.Button("cmdReview")->click();
        QVERIFY(!main.loadTimePlots);

        FillResult(60, 10, 50, 2, "20261213_101502_009");
        main.Button("cmdReview")->click();
        QVERIFY(main.loadTimePlots);
        // The window takes the identifier of the result current at the moment of the click.
        QCOMPARE(main.loadTimePlots->Identifier(), QString("20261213_101502_009"));
        QCOMPARE(main.loadTimePlots->lblCaption[1]->text(), QString("STRAIN vs TIME"));
        dialogs->Expect("DATA IN CLIPBOARD");
        main.loadTimePlots->cmdCopy->click();
        QCOMPARE(dialogs->clipboard, RecordTextForTest());

        // A new run's plots replace the window, saving the old run's data.
        Param.SaveLoadTimeData = true;
        // The QPointer turns null once the old window is deleted. QTRY_VERIFY waits for that, in
        // case the deletion is deferred.
        const QPointer<frmLoadTimePlots> first = main.loadTimePlots;
        FillResult(30, 5, 20, 0, "20261213_101600_010");
        TensionPlotsView->ShowLoadTimePlots();
        QTRY_VERIFY(!first);
        // The old window saves under its own identifier with its own 60-row text, not the text of
        // the new 30-row run.
        QCOMPARE(FileBytes(InFolder("20261213_101502_009.dat")),
                 QByteArray("record 20261213_101502_009\r\nrows\t60\r\n"));
        QCOMPARE(main.loadTimePlots->Identifier(), QString("20261213_101600_010"));
    }
};

KORVANE_UI_TEST(LoadTimePlotsTest)
#include "tst_load_time_plots.moc"

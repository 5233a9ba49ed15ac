/*
 * Tests WriteStrengthReport, which renders a PDF from a file snapshot, the parsed data and an
 * analysis, all taken from StrengthFixture. Each test then runs the external pdfinfo and pdftotext
 * tools on the output and checks the page size, the page count, the page footers and text drawn
 * from the inputs. Other tests cover a long table that wraps onto more pages, a failed write that
 * leaves nothing behind, and when the fatigue plot appears. One offscreen QGuiApplication serves
 * the whole suite.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "analysis/StrengthReport.h"
#include "StrengthFixture.h"

using namespace Analysis;

namespace {

// The report's fonts need a GUI application; the offscreen platform needs
// no display. Made for these tests alone and ended after them.
class StrengthReportTest : public ::testing::Test {
protected:
    // If an application already exists, it is reused and app_ stays null. The platform variable
    // has to be set before the application is built. argc and argv are static because
    // QGuiApplication keeps referring to them for as long as it lives.
    static void SetUpTestSuite() {
        if (QCoreApplication::instance()) return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "logic_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QGuiApplication(argc, argv);
    }
    // This deletes only an application the suite made itself. When app_ is null, delete does
    // nothing.
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }

    // A timeout (30 s) or a non-zero exit is recorded as a failure, but whatever standard output
    // there is still gets returned. Later text checks then fail with their own message. Both tools
    // must be on the PATH.
    static QString Run(const QString& program, const QStringList& args) {
        QProcess process;
        process.start(program, args);
        EXPECT_TRUE(process.waitForFinished(30000)) << qPrintable(program);
        EXPECT_EQ(process.exitCode(), 0) << qPrintable(program);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    static QGuiApplication* app_;
    QTemporaryDir dir_;
};

QGuiApplication* StrengthReportTest::app_ = nullptr;

// Passes the addresses of the caller's objects, so these must outlive the write. The report prints
// the name and version as "<name> version <version>".
ReportSource StrengthReportSource(const FileSnapshot& s, const StrengthData& d,
                                  const StrengthAnalysis& a) {
    return {&s, &d, &a, "BIVANE Direct", "1.23"};
}

}  // namespace

TEST_F(StrengthReportTest, PdfOnA4NamesTheFileWithNumberedPages) {
    const FileSnapshot snapshot = StrengthFixture::Snapshot();
    const StrengthData data = StrengthFixture::Data(12);
    const StrengthAnalysis analysis = StrengthFixture::Analysis3Groups();
    const QString path = dir_.filePath("report.pdf");
    QString error;
    ASSERT_TRUE(WriteStrengthReport(path, StrengthReportSource(snapshot, data, analysis), &error))
        << qPrintable(error);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    const QString info = Run("pdfinfo", {path});
    // A4 is 210 × 297 mm, which at 72 pt per inch is about 595.28 × 841.89 pt. The pattern
    // therefore allows 841 or 842, each with an optional fraction.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size: +595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")))
        << qPrintable(info);
    const auto pages = QRegularExpression("Pages: +(\\d+)").match(info).captured(1).toInt();
    ASSERT_GE(pages, 2);  // the plots do not fit on the first page with the table

    const QString text = Run("pdftotext", {"-layout", path, "-"});
    // Checks for the hash, path and last row of the snapshot, the program line, a group key, the
    // note for a skipped group, a row comment and the start of the n_d interval.
    for (const QString& expected : {snapshot.sha256, snapshot.path, snapshot.lastRow,
                                    QString("BIVANE Direct version 1.23"),
                                    QString::fromUtf8("1000 µm/s"),
                                    QString("10 µm/s: fewer than 3 rows"),
                                    QString("Row 7: coating damaged"),
                                    QString("n_d = 20.4 [16.6,")})
        EXPECT_TRUE(text.contains(expected)) << qPrintable(expected);
    // Every page must carry a footer "Page k of N", where N is the count reported by pdfinfo.
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(text.contains(QString("Page %1 of %2").arg(page).arg(pages))) << page;
}

TEST_F(StrengthReportTest, ManyGroupsWrapTheTableOntoMorePages) {
    const FileSnapshot snapshot = StrengthFixture::Snapshot();
    const StrengthData data = StrengthFixture::Data(12);
    StrengthAnalysis analysis = StrengthFixture::Analysis3Groups();
    // Adds 60 copies that alternate between the first two groups under new keys, making 63 rows in
    // the table. That is enough to need at least four pages.
    for (int i = 0; i < 60; ++i) {
        GroupResult g = analysis.groups[i % 2];
        g.key = QString("comment %1").arg(i);
        analysis.groups.push_back(g);
    }
    const QString path = dir_.filePath("many.pdf");
    QString error;
    ASSERT_TRUE(WriteStrengthReport(path, StrengthReportSource(snapshot, data, analysis), &error));
    const QString text = Run("pdftotext", {"-layout", path, "-"});
    EXPECT_TRUE(text.contains("comment 0"));
    EXPECT_TRUE(text.contains("comment 59"));
    const auto pages = QRegularExpression("Page 1 of (\\d+)").match(text).captured(1).toInt();
    EXPECT_GE(pages, 4);
    // The column titles stand again above a table continued on a new page.
    EXPECT_GE(text.count("(MLE)"), 2);
}

// The parent folder does not exist, and the writer must not create it. The error names the path,
// and the temporary folder stays empty, so no partial or temporary file is left behind.
TEST_F(StrengthReportTest, UnwritablePathFailsAndLeavesNothing) {
    const FileSnapshot snapshot = StrengthFixture::Snapshot();
    const StrengthData data = StrengthFixture::Data(12);
    const StrengthAnalysis analysis = StrengthFixture::Analysis3Groups();
    const QString path = dir_.filePath("missing folder/report.pdf");
    QString error;
    EXPECT_FALSE(WriteStrengthReport(path, StrengthReportSource(snapshot, data, analysis), &error));
    EXPECT_TRUE(error.contains(path)) << qPrintable(error);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// The fatigue plot rests on the set-rate groups of the fatigue figures, so a
// table grouped by comment (groups without a set rate) still shows it, and
// without fatigue groups the plot says why.
TEST_F(StrengthReportTest, FatiguePlotFollowsTheFatigueGroupsNotTheTable) {
    const FileSnapshot snapshot = StrengthFixture::Snapshot();
    const StrengthData data = StrengthFixture::Data(12);
    StrengthAnalysis byComment = StrengthFixture::Analysis3Groups();
    // Clearing every table group's set rate leaves fatigue.groups untouched, so the plot should
    // still be drawn.
    for (GroupResult& g : byComment.groups) g.setRate.reset();
    StrengthAnalysis noFatigue = StrengthFixture::Analysis3Groups();
    // With no fatigue groups, the report prints "No fatigue plot: " followed by fatigue.why.
    noFatigue.fatigue.groups.clear();
    noFatigue.fatigue.why = "only one rate";

    const QString withPlot = dir_.filePath("by-comment.pdf");
    const QString withoutPlot = dir_.filePath("no-fatigue.pdf");
    QString error;
    ASSERT_TRUE(WriteStrengthReport(withPlot, StrengthReportSource(snapshot, data, byComment),
                                    &error)) << qPrintable(error);
    ASSERT_TRUE(WriteStrengthReport(withoutPlot, StrengthReportSource(snapshot, data, noFatigue),
                                    &error)) << qPrintable(error);
    EXPECT_FALSE(Run("pdftotext", {withPlot, "-"}).contains("No fatigue plot"));
    EXPECT_TRUE(Run("pdftotext", {withoutPlot, "-"}).contains("No fatigue plot: only one rate"));
}

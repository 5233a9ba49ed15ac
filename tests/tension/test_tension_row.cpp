// The datasheet row of an analysed tension run and the analysed record as
// tab-separated text.

#include <gtest/gtest.h>

#include <vector>

#include "TensionRecordFixture.h"
#include "params/Utilities.h"
#include "program/DatasheetLayout.h"

namespace {

// Splits the text at each CR LF; because every line ends with one, the split leaves an empty last
// entry, which is checked and dropped, so "a\r\nb\r\n" gives "a", "b".
QStringList TextLines(const QString& text) {
    QStringList lines = text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.back(), QString());  // every line ends with CR LF
    lines.removeLast();
    return lines;
}

}  // namespace

using TensionRowTest = TensionRecordFixture;

TEST_F(TensionRowTest, RowHoldsEachColumnOfTheTensionDatasheet) {
    Param.ExptType = 1;
    Param.ExptStressRate = 60;
    TensionResult.startTime = QDateTime(QDate(2026, 12, 13), QTime(17, 30, 0));
    TensionResult.preloadLoad = 1.5;
    TensionResult.preloadSpeed = 25;
    TensionResult.extensionAtBreakMm = 5.25;
    TakeAll(LoadingCurve(51, 100));  // the maximum at 12.6 s
    ASSERT_TRUE(AnalyseTensionRecord(99900));
    const TensionResultGlobals& r = TensionResult;

    const QStringList row = TensionResultRow();
    // Columns 1 to 17, the line number's column 0 left to the grid.
    ASSERT_EQ(row.size(), CurrentDatasheetLayout().NumCols - 1);
    EXPECT_EQ(row[0], "7");
    EXPECT_EQ(row[1], FormatFixed(FiberLoad2Total(r.pmax), 2, 2));
    EXPECT_NE(row[1], row[2]);  // the coating carries a share of the load
    EXPECT_EQ(row[2], FormatFixed(r.pmax, 2, 2));
    const double stress = Load2Stress(r.pmax);
    const double strain = Stress2Strain(stress);
    EXPECT_EQ(row[3], FormatFixed(stress, -5, 5));
    EXPECT_EQ(row[4], FormatFixed(strain, -5, 5));
    EXPECT_EQ(row[5], "60 MPa/s");
    EXPECT_EQ(row[6], FormatFixed(r.rates.speed, -5, 5));
    // Each error cell is formatted with its rate passed beside it: column 7 with column 6's speed,
    // 9 with 8's strain rate and 11 with 10's stress rate.
    EXPECT_EQ(row[7], FormatLike(r.rates.speedError, r.rates.speed, -5, 5));
    EXPECT_EQ(row[8], FormatFixed(r.rates.strainRate, -5, 5));
    EXPECT_EQ(row[9], FormatLike(r.rates.strainRateError, r.rates.strainRate, -5, 5));
    EXPECT_EQ(row[10], FormatFixed(r.rates.stressRate, -5, 5));
    EXPECT_EQ(row[11], FormatLike(r.rates.stressRateError, r.rates.stressRate, -5, 5));
    EXPECT_EQ(row[12], "12");  // 12.6 s cut to about two digits
    EXPECT_EQ(row[13], "26/12/13");
    EXPECT_EQ(row[14], "17:30:13");
    EXPECT_EQ(row[15], "");
    // The extension at break as a per cent of 500, 5.25 × 100 / 500 = 1.05, divided by the strain
    // at Pmax, formatted with two digits.
    const QString ratio = FormatFixed(5.25 * 100 / 500 / strain, 2, 2);
    // The parameter cell joins the run's settings with spaces: the preload of 1.5 N at speed 25,
    // the start date and time, and the extension 5.25 shown as 5.3mm before the ratio.
    EXPECT_EQ(row[16], "125 500 40 72 2.125 1.5N/25 26/12/13 17:30:00 5.3mm/" + ratio);
    // The rate cells are numbers near what the run asked for.
    EXPECT_NEAR(row[10].toDouble(), 60, 1);
    EXPECT_NEAR(row[6].toDouble(), 50, 1);  // 100 steps/s of 0.5 µm
}

TEST_F(TensionRowTest, NominalRateNamesWhatTheTestAskedFor) {
    struct Case {
        int exptType;
        int preloadType;
        const char* text;
    };
    Param.ExptSpeed = 2000;
    Param.ExptStressRate = 60;
    Param.ExptStrainRate = 0.3f;
    Param.PreloadStrain = 1.5;
    Param.PreloadStress = 700;
    Param.PreloadLoad = 2.5;
    // Types 0 to 2 name their own rate; for type 3 the text is chosen by PreloadType instead, so
    // {3, 3} reads PreloadStrain as "1.5 %".
    const Case cases[] = {{0, 0, "2000 µm/s"}, {1, 0, "60 MPa/s"}, {2, 1, "0.3 %/min"},
                          {3, 3, "1.5 %"},     {3, 2, "700 MPa"},  {3, 1, "2.5 N"}};
    TakeAll(LoadingCurve(20, 100));
    // The record is analysed once; each row below is rebuilt from Param alone, so only the two
    // types change between cases.
    ASSERT_TRUE(AnalyseTensionRecord(100000));
    for (const Case& c : cases) {
        Param.ExptType = c.exptType;
        Param.PreloadType = c.preloadType;
        EXPECT_EQ(TensionResultRow()[5], QString::fromUtf8(c.text)) << c.exptType << c.preloadType;
    }
}

TEST_F(TensionRowTest, LoadTimeTextSetsTheAnalysedBlockApart) {
    Param.RateCalculationPct = 0;
    std::vector<RecordSample> samples = LoadingCurve(30, 100);
    AppendBreak(samples, 2);
    TakeAll(samples);
    ASSERT_TRUE(AnalyseTensionRecord(100000));
    const AnalysedRecord& r = TensionResult.record;
    ASSERT_EQ(r.first, 0);
    ASSERT_EQ(r.maximum, 29);

    const QStringList lines = TextLines(LT_Data_String());
    // The header, the 30 curve samples plus the 2 that AppendBreak adds, and two blank lines
    // around the analysed block.
    ASSERT_EQ(lines.size(), 1 + 32 + 2);
    EXPECT_EQ(lines[0], QString::fromUtf8("position (µm)\ttime (s)\tload (N)\tstress (MPa)\t"
                                          "strain (%)\tspeed (µm/s)"));
    EXPECT_EQ(lines[1], "");   // the first sample is analysed: straight after the header
    EXPECT_EQ(lines[32], "");  // after the maximum's line
    // Every line carries its sample's values exactly.
    for (int k = 0; k < 32; ++k) {
        const QStringList fields = lines[k < 30 ? k + 2 : k + 3].split('\t');
        ASSERT_EQ(fields.size(), 6) << k;
        const auto at = size_t(k);
        EXPECT_EQ(fields[0].toInt(), r.position[at]) << k;
        EXPECT_EQ(fields[1].toDouble(), r.time[at]) << k;
        EXPECT_EQ(fields[2].toDouble(), r.load[at]) << k;
        EXPECT_EQ(fields[3].toDouble(), r.stress[at]) << k;
        EXPECT_EQ(fields[4].toDouble(), r.strain[at]) << k;
        EXPECT_EQ(fields[5].toDouble(), r.speed[at]) << k;
    }
}

TEST_F(TensionRowTest, LoadTimeTextOfAWrappedRecord) {
    std::vector<RecordSample> samples = LoadingCurve(1100, 10, 10);
    AppendBreak(samples, 2);
    TakeAll(samples);
    ASSERT_TRUE(AnalyseTensionRecord(10000));
    const AnalysedRecord& r = TensionResult.record;
    // 1100 curve samples and 2 break samples went in; only the latest 1000 are kept.
    ASSERT_EQ(r.count, 1000);
    ASSERT_EQ(r.maximum, 997);
    ASSERT_GT(r.first, 0);

    const QStringList lines = TextLines(LT_Data_String());
    ASSERT_EQ(lines.size(), 1000 + 1 + 2);
    EXPECT_EQ(lines.count(QString()), 2);
    EXPECT_EQ(lines[1 + r.first], "");
    // Past the first blank every sample sits two lines down, so the blank after the maximum is at
    // 1 + maximum + 2.
    EXPECT_EQ(lines[1 + r.maximum + 2], "");
    EXPECT_EQ(lines[1 + r.first + 1].split('\t')[1].toDouble(), r.time[size_t(r.first)]);
    // The last line holds the last kept sample, index 999.
    EXPECT_EQ(lines.back().split('\t')[0].toInt(), r.position[999]);
}

/*
 * Checks how an analysis is turned into text and JSON: the result table's cells and notes, its
 * tab-separated form, the fatigue summary lines, and the StrengthJson document. Each test starts
 * from StrengthFixture::Analysis3Groups, so the expected strings follow from the fixture's
 * numbers. Cells are found by column title, not by position, so the tests hold if the columns are
 * reordered. Missing figures have two forms. In the table they show as "—" with a note. In JSON
 * they are null beside a key ending in _reason.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "analysis/ResultTable.h"
#include "analysis/StrengthJson.h"
#include "StrengthFixture.h"

using namespace Analysis;

namespace {

int ResultTableColumn(const StrengthAnalysis& a, const QString& title) {
    // indexOf gives -1 when the title is absent. The strain test uses that to check that the MPa
    // columns are gone.
    return static_cast<int>(ResultColumns(a).indexOf(title));
}

}  // namespace

TEST(ResultTable, CellsHaveTheirDigitsAndMissingFiguresTheirReasons) {
    const StrengthAnalysis a = StrengthFixture::Analysis3Groups();
    const QStringList columns = ResultColumns(a);
    const auto rows = ResultRows(a);
    ASSERT_EQ(rows.size(), 3u);
    // Every data row must be exactly as wide as the header row.
    for (const QStringList& row : rows) EXPECT_EQ(row.size(), columns.size());

    // group indexes the fixture's order (100, 1000, 10 µm/s). For example, m lower is 24.567 -
    // 1.25 = 23.317, shown to two decimals as "23.32".
    struct Case { int group; const char* column; const char* cell; };
    const Case cases[] = {
        {0, "group", "100 µm/s"},       {0, "N", "5"},
        {0, "mean (MPa)", "5300.0"},    {0, "std dev (MPa)", "223.6"},
        {0, "m (MLE)", "24.57"},        {0, "m lower", "23.32"},
        {0, "m upper", "—"},            {0, "m unbiased", "20.11"},
        {0, "σ0 (MPa)", "5401.2"},      {0, "σ0 lower (MPa)", "5361.2"},
        {0, "m (MRR)", "24.07"},        {0, "σ0 (MRR) (MPa)", "5404.5"},
        {0, "r²", "0.9877"},            {0, "B10 upper (MPa)", "4321.0"},
        {1, "m unbiased", "—"},         {2, "N", "2"},
        {2, "median (MPa)", "4950.0"},  {2, "m (MLE)", "—"},
        {2, "B10 upper (MPa)", "—"},
    };
    for (const Case& c : cases) {
        const int col = ResultTableColumn(a, QString::fromUtf8(c.column));
        // Stopping on an unknown title, and naming it, keeps the next line from indexing a row
        // with -1.
        ASSERT_GE(col, 0) << c.column;
        EXPECT_EQ(rows[c.group][col], QString::fromUtf8(c.cell)) << c.group << " " << c.column;
    }

    // A note reads group key, column title and reason, joined by ": ".
    const QStringList notes = ResultNotes(a);
    EXPECT_TRUE(notes.contains(
        QString::fromUtf8("100 µm/s: m upper: the likelihood never falls that low")));
    EXPECT_TRUE(notes.contains(QString::fromUtf8("1000 µm/s: m unbiased: fewer than 5 rows")));
    // A group without a fit gives its reason once, not once per empty cell.
    EXPECT_EQ(notes.filter(QString::fromUtf8("10 µm/s: fewer than 3 rows")).size(), 1);
}

TEST(ResultTable, StrainHasPercentAndThreeDecimals) {
    StrengthAnalysis a = StrengthFixture::Analysis3Groups();
    // Strain changes the unit to % and gives the mean three decimals, so 5.12345 becomes "5.123".
    // resize(1) keeps only the 100 µm/s group.
    a.options.quantity = Quantity::Strain;
    a.groups.resize(1);
    a.groups[0].stats.mean = 5.12345;
    const auto rows = ResultRows(a);
    const int col = ResultTableColumn(a, "mean (%)");
    ASSERT_GE(col, 0);
    EXPECT_EQ(rows[0][col], "5.123");
    EXPECT_EQ(ResultTableColumn(a, "mean (MPa)"), -1);
}

TEST(ResultTable, TsvIsTheHeaderAndTheRowsByTabs) {
    const StrengthAnalysis a = StrengthFixture::Analysis3Groups();
    // The text ends with a line feed, so split leaves an empty last piece. lines[3] is the third
    // data row, the 10 µm/s group at index 2.
    const QStringList lines = ResultTsv(a).split('\n');
    ASSERT_EQ(lines.size(), 5);  // header, three rows, the empty piece after the last line feed
    EXPECT_EQ(lines[0], ResultColumns(a).join('\t'));
    EXPECT_EQ(lines[3].split('\t'), ResultRows(a)[2]);
    EXPECT_TRUE(lines[4].isEmpty());
}

TEST(ResultTable, FatigueLinesNameTheRateAndTheOpenBound) {
    StrengthAnalysis a = StrengthFixture::Analysis3Groups();
    // lines[0] names the rate column and the 1/slope + 1 relation. lines[1] gives the all-rows
    // figure with its open upper bound as "—" and its reason. lines[2] gives the medians, and
    // lines[3] the missing pooled figure.
    const QStringList lines = FatigueLines(a);
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8("Rate: v (µm/s)"))) << qPrintable(lines[0]);
    EXPECT_TRUE(lines[0].contains("1/slope + 1"));
    EXPECT_TRUE(lines[1].startsWith("All rows on the set rate: n_d = 20.4 [16.6, —]"))
        << qPrintable(lines[1]);
    EXPECT_TRUE(lines[1].contains("upper: the slope's lower bound reaches 0"));
    EXPECT_TRUE(lines[2].contains("n_d = 21.2 [12.1, 80.0]"));
    EXPECT_TRUE(lines[3].contains("— (fewer than 3 groups)")) << qPrintable(lines[3]);

    // Once why is set, the whole summary collapses to that one line.
    a.fatigue.why = "only one rate";
    EXPECT_EQ(FatigueLines(a), QStringList{"No fatigue parameter: only one rate"});
}

TEST(StrengthJson, HoldsTheSchemaWithNumbersAndReasonedNulls) {
    // Data(12) gives the row count 12. The snapshot supplies the path and hash, and the fixture
    // supplies every figure checked below.
    const QByteArray json = StrengthJson(StrengthFixture::Snapshot(), StrengthFixture::Data(12),
                                         StrengthFixture::Analysis3Groups());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << qPrintable(error.errorString());
    const QJsonObject root = doc.object();

    const QJsonObject file = root["file"].toObject();
    EXPECT_EQ(file["path"].toString(), "/data/campaign 7/results.csv");
    EXPECT_EQ(file["sha256"].toString(), StrengthFixture::Snapshot().sha256);
    EXPECT_EQ(file["rows"].toInteger(), 12);

    const QJsonArray groups = root["groups"].toArray();
    ASSERT_EQ(groups.size(), 3);
    const QJsonObject g0 = groups[0].toObject();
    for (const char* key : {"key", "n", "mean", "median", "mle", "mrr", "b1", "b1_lower",
                            "b1_upper", "b10", "b10_lower", "b10_upper"})
        EXPECT_TRUE(g0.contains(key)) << key;
    EXPECT_EQ(g0["key"].toString(), QString::fromUtf8("100 µm/s"));
    EXPECT_EQ(g0["n"].toInteger(), 5);
    EXPECT_DOUBLE_EQ(g0["mean"].toDouble(), 5300.04);
    const QJsonObject mle = g0["mle"].toObject();
    EXPECT_TRUE(mle["shape"].isDouble());
    EXPECT_DOUBLE_EQ(mle["shape"].toDouble(), 24.567);
    EXPECT_DOUBLE_EQ(mle["scale_lower"].toDouble(), 5401.234 - 40.04);
    EXPECT_TRUE(mle["shape_upper"].isNull());
    EXPECT_EQ(mle["shape_upper_reason"].toString(), "the likelihood never falls that low");
    EXPECT_DOUBLE_EQ(g0["mrr"].toObject()["r2"].toDouble(), 0.98765);
    // B10 is 0.75 of the scale, as Fit sets it.
    EXPECT_DOUBLE_EQ(g0["b10"].toDouble(), 5401.234 * 0.75);

    // A group without a fit: every figure of the fit null with the fit's reason.
    const QJsonObject g2 = groups[2].toObject();
    // groups[2] is the 10 µm/s group. Its fit reason fills every fitted key, while its median
    // stays a number.
    EXPECT_TRUE(g2["mle"].toObject()["scale"].isNull());
    EXPECT_EQ(g2["mle"].toObject()["scale_reason"].toString(), "fewer than 3 rows");
    EXPECT_TRUE(g2["mrr"].toObject()["r2"].isNull());
    EXPECT_TRUE(g2["b1_upper"].isNull());
    EXPECT_EQ(g2["b1_upper_reason"].toString(), "fewer than 3 rows");
    EXPECT_DOUBLE_EQ(g2["median"].toDouble(), 4950);

    const QJsonObject fatigue = root["fatigue"].toObject();
    EXPECT_EQ(fatigue["rate_column"].toString(), QString::fromUtf8("v (µm/s)"));
    // The top-level n_d keys come from the all-rows estimate (20.4, 16.6, open upper). n_d_medians
    // and n_d_pooled come from the other two estimates.
    EXPECT_DOUBLE_EQ(fatigue["n_d"].toDouble(), 20.4);
    EXPECT_DOUBLE_EQ(fatigue["n_d_lower"].toDouble(), 16.6);
    EXPECT_TRUE(fatigue["n_d_upper"].isNull());
    EXPECT_EQ(fatigue["n_d_upper_reason"].toString(), "the slope's lower bound reaches 0");
    EXPECT_DOUBLE_EQ(fatigue["n_d_medians"].toDouble(), 21.2);
    EXPECT_TRUE(fatigue["n_d_pooled"].isNull());
    EXPECT_EQ(fatigue["n_d_pooled_reason"].toString(), "fewer than 3 groups");
    EXPECT_DOUBLE_EQ(fatigue["estimates"].toObject()["all_rows"].toObject()["slope"].toDouble(),
                     0.0515);

    const QJsonArray excluded = root["excluded"].toArray();
    ASSERT_EQ(excluded.size(), 2);
    EXPECT_EQ(excluded[0].toObject()["line"].toInt(), 7);
    EXPECT_EQ(excluded[0].toObject()["reason"].toString(), "coating damaged");
}

TEST(StrengthJson, NoFatigueGivesEveryEstimateNullWithTheReason) {
    StrengthAnalysis a = StrengthFixture::Analysis3Groups();
    // Resetting fatigue first clears every estimate, so only why can explain the nulls.
    a.fatigue = {};
    a.fatigue.why = "the rows are not grouped by rate";
    const QJsonObject fatigue = QJsonDocument::fromJson(StrengthJson(
        StrengthFixture::Snapshot(), StrengthFixture::Data(1), a)).object()["fatigue"].toObject();
    for (const char* key : {"n_d", "n_d_lower", "n_d_upper", "n_d_medians", "n_d_pooled"}) {
        EXPECT_TRUE(fatigue[key].isNull()) << key;
        EXPECT_EQ(fatigue[QString(key) + "_reason"].toString(), a.fatigue.why) << key;
    }
}

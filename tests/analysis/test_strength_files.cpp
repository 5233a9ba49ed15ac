// Whole files through the parse and the analysis: a file the program wrote
// in a short simulated campaign, and the proof tester's layout.

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include "analysis/StrengthAnalysis.h"
#include "analysis/StrengthData.h"

namespace {

// Written by a headless simulated campaign on virtual time (script
// "AutoLoops 5 / BREAK / ExptSpeed 100 / BREAK / ExptSpeed 1000"): ten bend
// rows alternating 100 and 1000 µm/s, in Windows-1252 with CR LF, as the
// program writes every data file.
QByteArray StrengthFilesCampaign() {
    QFile f(QStringLiteral(KORVANE_SOURCE_DIR "/tests/analysis/data/two-speeds-campaign.csv"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    return f.readAll();
}

// The cells of the file as read by eye: "s (MPa)" and "e (%)" of the rows at
// each speed, in file order.
const std::vector<double> kStrengthFilesStress100 = {4434.1, 4314.8, 4514.9, 3550.2, 4490.7};
const std::vector<double> kStrengthFilesStress1000 = {4843.6, 5075.3, 4926.6, 4937.7, 5087.1};
const std::vector<double> kStrengthFilesStrain100 = {5.513, 5.378, 5.603, 4.500, 5.576};
const std::vector<double> kStrengthFilesStrain1000 = {5.970, 6.225, 6.062, 6.074, 6.238};

double StrengthFilesMean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return sum / double(v.size());
}

TEST(StrengthFiles, ACampaignFileTheProgramWroteGivesItsRowsRatesAndStresses) {
    const QByteArray bytes = StrengthFilesCampaign();
    ASSERT_FALSE(bytes.isEmpty());
    QString error;
    const auto data = Analysis::ParseStrengthData(bytes, &error);
    ASSERT_TRUE(data) << error.toStdString();
    EXPECT_EQ(data->layout, Analysis::FileLayout::Bend);
    ASSERT_EQ(data->rows.size(), 10u);
    for (size_t i = 0; i < data->rows.size(); ++i) {
        SCOPED_TRACE(i);
        const Analysis::StrengthRow& row = data->rows[i];
        const bool slow = i % 2 == 0;
        EXPECT_EQ(row.line, int(i) + 1);
        EXPECT_EQ(row.fileLine, int(i) + 2);
        EXPECT_TRUE(row.why.isEmpty()) << row.why.toStdString();
        EXPECT_EQ(row.rateKind, Analysis::RateKind::BendSpeed);
        EXPECT_EQ(row.setRate, slow ? 100.0 : 1000.0);
        EXPECT_EQ(row.setRateText, QString::fromUtf8(slow ? "100 µm/s" : "1000 µm/s"));
        EXPECT_EQ(row.stress, (slow ? kStrengthFilesStress100 : kStrengthFilesStress1000)[i / 2]);
        EXPECT_EQ(row.strain, (slow ? kStrengthFilesStrain100 : kStrengthFilesStrain1000)[i / 2]);
        EXPECT_TRUE(row.effectiveRate);
    }
    EXPECT_EQ(data->rows[0].effectiveRate, 144.55);
    EXPECT_EQ(data->rows[9].effectiveRate, 1898.16);

    const Analysis::StrengthAnalysis a = Analysis::AnalyseStrength(*data, {});
    ASSERT_EQ(a.groups.size(), 2u);
    EXPECT_EQ(a.groups[0].key, QString::fromUtf8("100 µm/s"));
    EXPECT_EQ(a.groups[0].lines, (std::vector<int>{1, 3, 5, 7, 9}));
    EXPECT_EQ(a.groups[0].values, kStrengthFilesStress100);
    EXPECT_NEAR(a.groups[0].stats.mean, StrengthFilesMean(kStrengthFilesStress100), 1e-9);
    EXPECT_EQ(a.groups[0].stats.median, 4434.1);
    EXPECT_EQ(a.groups[1].values, kStrengthFilesStress1000);
    EXPECT_EQ(a.groups[1].stats.minimum, 4843.6);
    for (const auto& g : a.groups) EXPECT_TRUE(g.weibull.fit) << g.weibull.reason;
    // Two speeds give n_d without an interval; the file's "s. nom" gives the cross-check.
    EXPECT_EQ(a.fatigue.rateColumn, QString::fromUtf8("v (µm/s)"));
    EXPECT_TRUE(a.fatigue.medians.nd.value);
    EXPECT_FALSE(a.fatigue.medians.ndLower.value);
    EXPECT_TRUE(a.fatigue.effectiveRate.nd.value) << a.fatigue.effectiveRate.nd.reason;
}

TEST(StrengthFiles, StrainIsAnalysedInPercentAsWritten) {
    const auto data = Analysis::ParseStrengthData(StrengthFilesCampaign(), nullptr);
    ASSERT_TRUE(data);
    Analysis::AnalysisOptions options;
    options.quantity = Analysis::Quantity::Strain;
    const Analysis::StrengthAnalysis a = Analysis::AnalyseStrength(*data, options);
    ASSERT_EQ(a.groups.size(), 2u);
    EXPECT_EQ(a.groups[0].values, kStrengthFilesStrain100);
    EXPECT_EQ(a.groups[1].values, kStrengthFilesStrain1000);
    EXPECT_NEAR(a.groups[1].stats.mean, StrengthFilesMean(kStrengthFilesStrain1000), 1e-12);
    const auto fit = Analysis::FitWeibull(kStrengthFilesStrain100);
    ASSERT_TRUE(fit.fit && a.groups[0].weibull.fit);
    EXPECT_EQ(a.groups[0].weibull.fit->scale.value, fit.fit->scale.value);
    // The fatigue line runs through the medians of the strains.
    EXPECT_NEAR(a.fatigue.medians.slope, std::log(6.074 / 5.513) / std::log(10.0), 1e-12);

    // A strain cell that is no number stops its group's strain fit, not its stress fit.
    QByteArray broken = StrengthFilesCampaign();
    broken.replace(",5.378,", ",n/a,");
    const auto brokenData = Analysis::ParseStrengthData(broken, nullptr);
    ASSERT_TRUE(brokenData);
    const auto strain = Analysis::AnalyseStrength(*brokenData, options);
    EXPECT_FALSE(strain.groups[0].weibull.fit);
    EXPECT_EQ(strain.groups[0].weibull.reason, "row 3: e (%) is not a number");
    EXPECT_TRUE(Analysis::AnalyseStrength(*brokenData, {}).groups[0].weibull.fit);
}

TEST(StrengthFiles, AProofTestFileIsAnalysedAndSaysWhyThereIsNoCrossCheck) {
    // The proof tester's bend layout: no "s. nom" column.
    QByteArray b = QString::fromUtf8(
                       "N,i,g,d (µm),e (%),s (MPa),v (µm/s),e. (%/min),s. (MPa/s),t (s),date,"
                       "time,comments,df dc zo ga Eo Ea go/v start\r\n")
                       .toLatin1();
    const double speeds[] = {10, 100, 1000};
    const double stresses[3][3] = {{4800, 5000, 5150}, {5050, 5300, 5400}, {5350, 5600, 5700}};
    int n = 0;
    for (int s = 0; s < 3; ++s)
        for (double stress : stresses[s]) {
            ++n;
            b += QStringLiteral("%1,%1,1,1200,%2,%3,%4.0,1,100,1,24/05/01,10:00:00,,"
                                "125 250 350 90 72 3 %4 24/05/01 10:00:00\r\n")
                     .arg(n)
                     .arg(stress / 720, 0, 'f', 3)
                     .arg(stress, 0, 'f', 1)
                     .arg(speeds[s])
                     .toLatin1();
        }
    QString error;
    const auto data = Analysis::ParseStrengthData(b, &error);
    ASSERT_TRUE(data) << error.toStdString();
    EXPECT_EQ(data->layout, Analysis::FileLayout::ProofBend);
    const Analysis::StrengthAnalysis a = Analysis::AnalyseStrength(*data, {});
    ASSERT_EQ(a.groups.size(), 3u);
    for (const auto& g : a.groups) EXPECT_TRUE(g.weibull.fit) << g.weibull.reason;
    ASSERT_TRUE(a.fatigue.medians.nd.value);
    // Medians 5000, 5300, 5600 a decade apart: the least-squares slope of
    // three evenly spaced points is that of the outer two.
    const double slope = std::log(5600.0 / 5000) / std::log(100.0);
    EXPECT_NEAR(a.fatigue.medians.slope, slope, 1e-12);
    EXPECT_FALSE(a.fatigue.effectiveRate.nd.value);
    EXPECT_EQ(a.fatigue.effectiveRate.nd.reason,
              "the proof-test file has no effective stress rate (\"s. nom\")");
}

}  // namespace

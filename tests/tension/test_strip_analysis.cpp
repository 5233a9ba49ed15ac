// The analysis of a strip or pullout record: the part at or above the
// threshold, the analysis window with its rounding, the statistics against
// an independent computation, the records too few or too narrow to report,
// and the datasheet row.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "params/Parameters.h"
#include "params/Utilities.h"
#include "program/DatasheetLayout.h"
#include "support/ProgramFixture.h"
#include "tension/StripAnalysis.h"

namespace {

// `n` forces: 0.5 N outside [first, last] (1-based), 2 N with a ripple in it.
std::vector<float> Plateau(int n, int first, int last) {
    std::vector<float> f(size_t(n), 0.5f);
    for (int i = first; i <= last; ++i)
        f[size_t(i - 1)] = 2.0f + 0.1f * float(std::sin(i * 0.7));
    return f;
}

struct TwoPass {
    double peak = 0;
    int peakIndex = 0;
    double mean = 0;
    double stdDev = 0;
};

// Written apart from the program's: long double sums, index by index.
TwoPass Independent(const std::vector<float>& f, int a, int b) {
    TwoPass r;
    long double sum = 0;
    r.peak = -1e30;
    for (int i = a; i <= b; ++i) {
        sum += f[size_t(i - 1)];
        if (double(f[size_t(i - 1)]) > r.peak) {
            r.peak = f[size_t(i - 1)];
            r.peakIndex = i;
        }
    }
    const long double mean = sum / (b - a + 1);
    long double squares = 0;
    for (int i = a; i <= b; ++i)
        squares += (f[size_t(i - 1)] - mean) * (f[size_t(i - 1)] - mean);
    r.mean = double(mean);
    r.stdDev = double(std::sqrt(squares / (b - a)));
    return r;
}

void ExpectRelative(double actual, double expected) {
    EXPECT_LE(std::abs(actual - expected), 1e-9 * std::abs(expected))
        << actual << " against " << expected;
}

}  // namespace

TEST(StripAnalysis, RoundsHalvesToTheEvenNeighbour) {
    const std::pair<int64_t, int> cases[] = {{1250, 12}, {1350, 14}, {1251, 13}, {1249, 12},
                                             {0, 0},     {50, 0},    {150, 2},   {6500, 65}};
    for (const auto& [hundredths, expected] : cases)
        EXPECT_EQ(RoundHundredthsHalfEven(hundredths), expected) << hundredths;
}

TEST(StripAnalysis, WindowByThresholdAndPercentages) {
    struct Case {
        int n, first, last;
        float threshold;
        int start, stop;
        StripWindow expected;
    };
    const Case cases[] = {
        // The table case: 120 points above the threshold, 20 % to 100 %.
        {200, 41, 160, 1.0f, 20, 100, {41, 160, 65, 160}},
        // A threshold of 0 takes the whole record.
        {200, 41, 160, 0.0f, 20, 100, {1, 200, 41, 200}},
        // 50 points: 1 + 50 x 25 % = 13.5 goes up to 14, 1 + 49 x 75 % = 37.75 to 38.
        {50, 1, 50, 0.0f, 25, 75, {1, 50, 14, 38}},
        // 1 + 50 x 23 % = 12.5 goes down to 12.
        {50, 1, 50, 0.0f, 23, 48, {1, 50, 12, 25}},
        // The pullout's defaults: from the first point above the threshold.
        {100, 11, 90, 1.0f, 0, 25, {11, 90, 11, 31}},
        // Above every force: the first index stops at N - 10 and the last meets it.
        {100, 11, 90, 5.0f, 20, 100, {90, 90, 90, 90}},
    };
    for (const Case& c : cases) {
        const StripWindow w =
            FindStripWindow(Plateau(c.n, c.first, c.last), c.threshold, c.start, c.stop);
        EXPECT_EQ(w.s, c.expected.s) << c.n << " " << c.threshold << " " << c.start;
        EXPECT_EQ(w.e, c.expected.e) << c.n << " " << c.threshold << " " << c.start;
        EXPECT_EQ(w.a, c.expected.a) << c.n << " " << c.threshold << " " << c.start;
        EXPECT_EQ(w.b, c.expected.b) << c.n << " " << c.threshold << " " << c.start;
    }
}

TEST(StripAnalysis, StatisticsEqualAnIndependentTwoPassComputation) {
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0, 0.15f);
    std::vector<float> f(1024);
    for (size_t i = 0; i < f.size(); ++i)
        f[i] = 1e3f + 2.2f + noise(random);  // a large offset: one-pass sums would lose digits
    const StripOutcome out = AnalyseStripForces(f, 0, 20, 100);
    ASSERT_EQ(out.verdict, StripVerdict::Analysed);
    const TwoPass expected = Independent(f, out.window.a, out.window.b);
    ExpectRelative(out.statistics.peak, expected.peak);
    EXPECT_EQ(out.statistics.peakIndex, expected.peakIndex);
    ExpectRelative(out.statistics.mean, expected.mean);
    ExpectRelative(out.statistics.stdDev, expected.stdDev);
}

// The peak is the window's: a higher force before a is not it, and of two
// equal forces the first is.
TEST(StripAnalysis, PeakIsTheFirstLargestForceWithinTheWindow) {
    std::vector<float> f = Plateau(200, 41, 160);
    f[50] = 9.0f;   // index 51, before a = 65
    f[99] = 3.0f;   // index 100
    f[119] = 3.0f;  // index 120
    const StripStatistics s = StatisticsOver(f, 65, 160);
    EXPECT_EQ(s.peak, 3.0);
    EXPECT_EQ(s.peakIndex, 100);
}

TEST(StripAnalysis, VerdictsOfRecordsThatCannotBeReported) {
    struct Case {
        std::vector<float> force;
        float threshold;
        StripVerdict expected;
    };
    std::vector<float> onePoint(100, 0.5f);
    onePoint[30] = 2.0f;
    const Case cases[] = {
        {{}, 1.0f, StripVerdict::NoData},
        {std::vector<float>(10, 2.0f), 0.0f, StripVerdict::TooFewRecords},
        {std::vector<float>(11, 2.0f), 0.0f, StripVerdict::Analysed},  // b - a = 10
        {onePoint, 1.0f, StripVerdict::BelowThreshold},
        {Plateau(100, 11, 90), 5.0f, StripVerdict::BelowThreshold},
        {Plateau(30, 5, 15), 1.0f, StripVerdict::Analysed},    // b - a = 10
        {Plateau(30, 5, 14), 1.0f, StripVerdict::TooNarrow},   // b - a = 9
        {Plateau(30, 5, 6), 1.0f, StripVerdict::TooNarrow},    // e - s = 1
    };
    for (const Case& c : cases) {
        const StripOutcome out = AnalyseStripForces(c.force, c.threshold, 0, 100);
        EXPECT_EQ(int(out.verdict), int(c.expected)) << c.force.size() << " " << c.threshold;
        if (out.verdict == StripVerdict::Analysed) {
            EXPECT_EQ(out.window.b - out.window.a, 10);
            EXPECT_TRUE(std::isfinite(out.statistics.stdDev));
        }
    }
}

class StripRecordTest : public ProgramFixture {
protected:
    void SetUp() override {
        StartAs(ProgramKind::Mavek);
        Param.ThresholdForce = 1.0f;
        Param.StartAnalysisPct = 20;
        Param.StopAnalysisPct = 100;
        Param.SpecimenCount = 7;
        StripResult = {};
    }
    static UploadedForcePosition Record(const std::vector<float>& force) {
        UploadedForcePosition r;
        r.forceN = force;
        for (size_t i = 0; i < force.size(); ++i) r.positionMm.push_back(float(i + 1) * 0.1f);
        return r;
    }
    const QDateTime end{QDate(2026, 3, 4), QTime(5, 6, 7)};
};

// Each record without a result tells the person why and leaves the last
// result as it was.
TEST_F(StripRecordTest, RecordsWithoutAResultAreToldAndLeaveNoResult) {
    struct Case {
        std::vector<float> force;
        const char* text;
    };
    const Case cases[] = {
        {{}, "No data captured"},
        {std::vector<float>(10, 2.0f),
         "Only 10 force readings were recorded; at least 11 are needed to find the force above "
         "the threshold.\rThis result will not be reported."},
        {Plateau(100, 11, 90), nullptr},  // replaced below: above every force
        {Plateau(30, 5, 14),
         "Not enough data to be significant - this result will not be reported"},
    };
    for (const Case& c : cases) {
        std::vector<float> force = c.force;
        QString text = c.text ? QString::fromUtf8(c.text) : QString();
        if (!c.text) {
            Param.ThresholdForce = 5.0f;
            text = "No data exceeded the threshold force";
        }
        dialogs.Expect("NO DATA");
        EXPECT_FALSE(AnalyseStripRecord(Record(force), end));
        EXPECT_EQ(dialogs.Last().title, "NO DATA");
        EXPECT_EQ(dialogs.Last().text, text);
        EXPECT_EQ(dialogs.Last().style, Mb::Exclamation);
        EXPECT_FALSE(StripResult.valid);
        Param.ThresholdForce = 1.0f;
    }
}

TEST_F(StripRecordTest, AnalysedRecordGivesTheRowOfTheStripDatasheet) {
    Param.ExptSpeed = 8333.33333;
    Param.PullLength = 30;
    Param.ThresholdForce = 0.25f;
    const std::vector<float> force = Plateau(200, 41, 160);
    ASSERT_TRUE(AnalyseStripRecord(Record(force), end));
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
    EXPECT_EQ(StripResult.identifier, "20260304_050607_007");
    EXPECT_EQ(StripResult.record.forceN, force);

    const QStringList row = StripResultRow();
    ASSERT_EQ(row.size(), CurrentDatasheetLayout().NumCols - 1);
    const StripStatistics& s = StripResult.statistics;
    EXPECT_EQ(row, (QStringList{"7", FormatFixed(s.peak, 2, 2), FormatFixed(s.mean, 2, 2),
                                FormatFixed(s.stdDev, 2, 2), "8333", "500", "30", "26/03/04",
                                "05:06:07", "", "[20-100]% 0.25N"}));
    // Over the whole record (threshold below every force) the mean mixes
    // the 0.5 N ends and the plateau.
    EXPECT_GT(s.mean, 0.5);
    EXPECT_LT(s.mean, 2.0);
}

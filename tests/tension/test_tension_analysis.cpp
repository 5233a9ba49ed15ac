// The analysis of a tension run's load-time record: time order, the share of
// the curve the rates are fitted over, the rates against a least-squares fit
// of our own, the few-points cases, the servo-speed clean-up, the refusal of
// a run without load, and the break time and record identifier.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "TensionRecordFixture.h"

namespace {

// Slope of an ordinary least-squares line and the slope's standard error.
struct PlainFit {
    double slope = 0;
    double error = 0;
};

// Straight line by centred sums, with the slope's standard error.
PlainFit PlainLeastSquares(const std::vector<double>& x, const std::vector<double>& y) {
    // Means first and deviations second (two passes), so large clock values do not cancel digits
    // in the sums.
    const double n = double(x.size());
    double xMean = 0, yMean = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        xMean += x[i];
        yMean += y[i];
    }
    xMean /= n;
    yMean /= n;
    double sxx = 0, sxy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sxx += (x[i] - xMean) * (x[i] - xMean);
        sxy += (x[i] - xMean) * (y[i] - yMean);
    }
    PlainFit fit;
    fit.slope = sxy / sxx;
    const double intercept = yMean - fit.slope * xMean;
    double residuals = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double e = y[i] - fit.slope * x[i] - intercept;
        residuals += e * e;
    }
    // Standard error of the slope: sqrt(residual sum / (n - 2) / sxx). With two points n - 2 is
    // zero, so the two-point case below checks the program's rates directly instead.
    fit.error = std::sqrt(residuals / (n - 2) / sxx);
    return fit;
}

// The rates expected from samples already in time order, over [first, last].
TensionRates ExpectedRates(const std::vector<RecordSample>& ordered, int first, int last,
                           double originSeconds) {
    // Each sample's total load becomes fiber stress and strain through TotalLoad2Fiber. Times are
    // taken from the origin, as the program does.
    std::vector<double> t, position, strain, stress;
    for (int k = first; k <= last; ++k) {
        const RecordSample& s = ordered[size_t(k)];
        double sk = 0, ek = 0;
        TotalLoad2Fiber(s.totalLoad, sk, ek);
        t.push_back(s.clockSeconds - originSeconds);
        position.push_back(double(s.position));
        strain.push_back(ek);
        stress.push_back(sk);
    }
    const PlainFit v = PlainLeastSquares(t, position);
    const PlainFit e = PlainLeastSquares(t, strain);
    const PlainFit s = PlainLeastSquares(t, stress);
    TensionRates r;
    // Speed is fitted in steps per second and scaled by MicronsPerStep. The strain slope is per
    // second and times 60 gives it per minute. Stress rate stays per second.
    r.speed = v.slope * Param.MicronsPerStep;
    r.speedError = v.error * Param.MicronsPerStep;
    r.strainRate = e.slope * 60;
    r.strainRateError = e.error * 60;
    r.stressRate = s.slope;
    r.stressRateError = s.error;
    return r;
}

void ExpectSameRates(const TensionRates& actual, const TensionRates& expected) {
    // The tolerance is relative to the expected value, so an expected zero demands exact equality.
    const auto near = [](double a, double e) { EXPECT_NEAR(a, e, 1e-9 * std::fabs(e)) << e; };
    near(actual.speed, expected.speed);
    near(actual.speedError, expected.speedError);
    near(actual.strainRate, expected.strainRate);
    near(actual.strainRateError, expected.strainRateError);
    near(actual.stressRate, expected.stressRate);
    near(actual.stressRateError, expected.stressRateError);
    // Errors must be positive, so a degenerate fit with zero error cannot agree trivially.
    EXPECT_GT(expected.speedError, 0);
    EXPECT_GT(expected.stressRateError, 0);
}

// The first sample at or above the share of the largest glass load.
int ExpectedFirst(const std::vector<RecordSample>& ordered, int maximum, int pct) {
    // The threshold is a share of the glass load at the maximum. The scan stops at the first
    // sample that reaches it. With pct 0 the threshold is 0, and the reading at -0.02 would be
    // skipped, so 0 is returned explicitly to start at the first sample.
    const double threshold = pct / 100.0 * GlassLoad(ordered[size_t(maximum)].totalLoad);
    int first = 0;
    while (GlassLoad(ordered[size_t(first)].totalLoad) < threshold) ++first;
    return pct == 0 ? 0 : first;
}

// Builds a sample whose total load gives the requested fiber stress, through Stress2Load and then
// FiberLoad2Total.
RecordSample WithStress(double clockSeconds, double stress, int32_t position, double speed) {
    return {clockSeconds, FiberLoad2Total(Stress2Load(stress)), position, speed};
}

}  // namespace

using TensionAnalysisTest = TensionRecordFixture;

// For each share (0, 80 and 90 %), one reading comes before the pull, then the 200-sample curve,
// then the break. A count of 204 with the maximum at 200 leaves the last three samples to the
// break.
TEST_F(TensionAnalysisTest, RatesMatchAPlainFitOverTheAnalysedShare) {
    for (const int pct : {0, 80, 90}) {
        SCOPED_TRACE(pct);
        Param.RateCalculationPct = int16_t(pct);
        CaptureStart(0.5f);
        // A reading just below zero before the pull, the curve, the break.
        std::vector<RecordSample> samples = {{99.75, -0.02, 20000, 200}};
        for (const RecordSample& s : LoadingCurve(200, 100)) samples.push_back(s);
        AppendBreak(samples);
        TakeAll(samples);
        // An origin of 99500 is 99.5 s, so the first sample at 99.75 s gets time 0.25.
        // ExpectedRates uses the same 99.5.
        ASSERT_TRUE(AnalyseTensionRecord(99500));
        EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();

        const AnalysedRecord& r = TensionResult.record;
        ASSERT_EQ(r.count, 204);
        EXPECT_DOUBLE_EQ(r.time[0], 0.25);  // from the origin, not from the first sample
        EXPECT_EQ(r.maximum, 200);
        const int first = ExpectedFirst(samples, 200, pct);
        EXPECT_EQ(r.first, first);
        if (pct == 0) {
            EXPECT_EQ(r.first, 0);
        }
        if (pct == 90) {
            EXPECT_GT(r.first, 150);
        }
        // pmax is the glass load of the maximum sample, and its stress equals the record's stress
        // there.
        EXPECT_DOUBLE_EQ(TensionResult.pmax, GlassLoad(samples[200].totalLoad));
        EXPECT_NEAR(Load2Stress(TensionResult.pmax), r.stress[200], 1e-9);
        ExpectSameRates(TensionResult.rates, ExpectedRates(samples, first, 200, 99.5));
        EXPECT_NEAR(TensionResult.rates.stressRate, 60, 1);
        EXPECT_TRUE(TensionResult.valid);
    }
}

// Taken are curve samples 0..1298, then two fall samples, then the peak (1302 in all). The buffer
// keeps the last 1000, so capture wraps. Analysis must reorder them by time, which puts the peak
// before the fall.
TEST_F(TensionAnalysisTest, WrappedRecordIsAnalysedInTimeOrder) {
    const std::vector<RecordSample> curve = LoadingCurve(1300, 10, 10);
    // The peak sample is written last with its own, earlier time, after two
    // samples of the fall.
    std::vector<RecordSample> taken(curve.begin(), curve.end() - 1);
    std::vector<RecordSample> fall = {curve.back()};
    AppendBreak(fall, 2);
    taken.push_back(fall[1]);
    taken.push_back(fall[2]);
    taken.push_back(curve.back());
    TakeAll(taken);
    ASSERT_TRUE(Capture.wrapped);
    // The origin of 9 s is subtracted from every clock time, as in the check below.
    ASSERT_TRUE(AnalyseTensionRecord(9000));

    const AnalysedRecord& r = TensionResult.record;
    ASSERT_EQ(r.count, 1000);
    // The oldest kept sample is the 303rd taken, curve sample 302.
    std::vector<RecordSample> ordered(curve.begin() + 302, curve.end());
    ordered.push_back(fall[1]);
    ordered.push_back(fall[2]);
    for (size_t k = 0; k < ordered.size(); ++k) {
        ASSERT_DOUBLE_EQ(r.time[k], ordered[k].clockSeconds - 9) << k;
        ASSERT_EQ(r.position[k], ordered[k].position) << k;
        ASSERT_DOUBLE_EQ(r.load[k], GlassLoad(ordered[k].totalLoad)) << k;
    }
    // The peak is curve sample 1299, and 1299 - 302 = 997 in the time-ordered record.
    EXPECT_EQ(r.maximum, 997);
    EXPECT_DOUBLE_EQ(r.speed[997], curve.back().speed);
    const int first = ExpectedFirst(ordered, 997, 80);
    EXPECT_EQ(r.first, first);
    ExpectSameRates(TensionResult.rates, ExpectedRates(ordered, first, 997, 9));
}

// A first analysed run leaves non-zero rates behind. The zero errors below must therefore come
// from the second run and not be left over.
TEST_F(TensionAnalysisTest, TwoAnalysedPointsGiveTheirOwnSlopeWithoutError) {
    TakeAll(LoadingCurve(40, 100));
    ASSERT_TRUE(AnalyseTensionRecord(100000));
    ASSERT_NE(TensionResult.rates.stressRate, 0);

    Param.RateCalculationPct = 90;
    CaptureStart(0.5f);
    // The maximum is index 3 (stress 1100). At 90 % the share begins at index 2 (stress 1000),
    // leaving two points 2 s apart. That gives speed 100 steps / 2 s × 0.5 and a stress rate of
    // (1100 - 1000) / 2 = 50.
    const std::vector<RecordSample> samples = {WithStress(200, 100, 1000, 50),
                                               WithStress(201, 200, 1100, 50),
                                               WithStress(202, 1000, 1400, 50),
                                               WithStress(204, 1100, 1500, 50),
                                               {205, 0.01, 1600, 50}};
    TakeAll(samples);
    ASSERT_TRUE(AnalyseTensionRecord(199000));
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
    const AnalysedRecord& r = TensionResult.record;
    EXPECT_EQ(r.first, 2);
    EXPECT_EQ(r.maximum, 3);
    const TensionRates& rates = TensionResult.rates;
    EXPECT_NEAR(rates.speed, 100.0 / 2 * 0.5, 1e-9);
    EXPECT_NEAR(rates.stressRate, (r.stress[3] - r.stress[2]) / 2, 1e-9);
    EXPECT_NEAR(rates.stressRate, 50, 1e-6);
    EXPECT_NEAR(rates.strainRate, (r.strain[3] - r.strain[2]) / 2 * 60, 1e-9);
    EXPECT_EQ(rates.speedError, 0);
    EXPECT_EQ(rates.strainRateError, 0);
    EXPECT_EQ(rates.stressRateError, 0);
}

// A first run leaves non-zero rates, so the zeros below must be set by this analysis.
TEST_F(TensionAnalysisTest, OneAnalysedPointSetsTheRatesToZero) {
    TakeAll(LoadingCurve(40, 100));
    ASSERT_TRUE(AnalyseTensionRecord(100000));

    Param.RateCalculationPct = 90;
    CaptureStart(0.5f);
    // At 90 % only the maximum (index 2, stress 1000) is in the share. One point has no slope, so
    // the rates are zeroed and the person is told, yet the analysis still succeeds.
    TakeAll({WithStress(200, 100, 1000, 50),
             WithStress(201, 200, 1100, 50),
             WithStress(202, 1000, 1400, 80),
             {203, 0.01, 1500, 100}});
    dialogs.Expect("RATES SET TO ZERO");
    ASSERT_TRUE(AnalyseTensionRecord(199000));
    EXPECT_EQ(dialogs.Last().text, "Too few data points past 80% for rate analysis");
    EXPECT_EQ(dialogs.Last().style, Mb::Exclamation);
    const TensionRates& rates = TensionResult.rates;
    for (const double value : {rates.speed, rates.speedError, rates.strainRate,
                               rates.strainRateError, rates.stressRate, rates.stressRateError})
        EXPECT_EQ(value, 0);
    EXPECT_EQ(TensionResult.record.first, 2);
    EXPECT_EQ(TensionResult.record.maximum, 2);
    // The maximum is the first analysed point: its speed stays; the fall's
    // jump beyond it takes the speed before it.
    EXPECT_EQ(TensionResult.record.speed[2], 80);
    EXPECT_EQ(TensionResult.record.speed[3], 80);
    EXPECT_GT(TensionResult.pmax, 0);
}

TEST_F(TensionAnalysisTest, NothingRecordedOrNoLoadReportsNothing) {
    TakeAll(LoadingCurve(40, 100));
    ASSERT_TRUE(AnalyseTensionRecord(100000));
    const double previousPmax = TensionResult.pmax;
    const int previousCount = TensionResult.record.count;

    // A capture started with nothing taken: an empty record is refused, with the rates dialog.
    CaptureStart(0.5f);
    dialogs.Expect("RATES SET TO ZERO");
    EXPECT_FALSE(AnalyseTensionRecord(199000));

    // An uncalibrated cell reads no load at all.
    CaptureStart(0.5f);
    // Loads of zero and below give no break load, and the dialog reports 0.00 N.
    TakeAll({{200, 0, 1000, 50}, {201, 0, 1100, 50}, {202, -0.01, 1200, 50}});
    dialogs.Expect("NO BREAK LOAD");
    EXPECT_FALSE(AnalyseTensionRecord(199000));
    EXPECT_TRUE(dialogs.Last().text.contains("0.00 N")) << dialogs.Last().text.toStdString();

    // The last reported run stays for Review.
    EXPECT_TRUE(TensionResult.valid);
    EXPECT_EQ(TensionResult.pmax, previousPmax);
    EXPECT_EQ(TensionResult.record.count, previousCount);
}

// Speeds are 200 up to index 18 and 260 at the maximum, then 300, 205, 400 and 209 in the fall.
TEST_F(TensionAnalysisTest, ServoSpeedJumpsAtAndAfterTheBreakAreCleanedUp) {
    std::vector<RecordSample> samples;
    for (int k = 0; k < 20; ++k)
        samples.push_back(WithStress(100 + k, 50.0 * (k + 1), 1000 + 10 * k, 200));
    samples.back().speed = 260;  // the maximum, more than 5 % above the one before
    const double fallSpeeds[] = {300, 205, 400, 209};
    for (int k = 0; k < 4; ++k) samples.push_back({120.0 + k, 0.01, 1200 + 10 * k, fallSpeeds[k]});
    TakeAll(samples);
    ASSERT_TRUE(AnalyseTensionRecord(100000));
    const AnalysedRecord& r = TensionResult.record;
    ASSERT_EQ(r.maximum, 19);
    // Traced: 260 exceeds 200 by more than 5 % and becomes 200, and 300 also becomes 200. 205 is
    // within 5 % of 200 and stays. 400 becomes 205. 209 is within 5 % of 205 (limit 215.25) and
    // stays.
    const std::vector<double> expected = {200, 200, 200, 205, 205, 209};
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(r.speed[18 + k], expected[k]) << k;
}

TEST_F(TensionAnalysisTest, BreakTimeAndIdentifierCountFromTheStartOfTheBreakMove) {
    TensionResult.startTime = QDateTime(QDate(2026, 12, 13), QTime(17, 30, 0));
    // The maximum at 112.5 s minus the origin of 99.9 s is 12.6 s. Added to 17:30:00 it rounds to
    // 17:30:13.
    TakeAll(LoadingCurve(51, 100));  // the maximum at 112.5 s on the controller's clock
    ASSERT_TRUE(AnalyseTensionRecord(99900));
    EXPECT_DOUBLE_EQ(TensionResult.record.time[50], 12.6);
    EXPECT_EQ(TensionResult.breakTime, QDateTime(QDate(2026, 12, 13), QTime(17, 30, 13)));
    // The identifier is date_time_specimen count, with the count padded to three digits (7 gives
    // 007).
    EXPECT_EQ(TensionResult.identifier, "20261213_173013_007");
    EXPECT_EQ(TensionResult.experimentType, Param.ExptType);

    Param.SpecimenCount = 1234;
    CaptureStart(0.5f);
    TakeAll(LoadingCurve(51, 100));
    // The origin of 100.1 s gives 12.4 s, which rounds down to 17:30:12. A count of 1234 is
    // written in full, not cut to three digits.
    ASSERT_TRUE(AnalyseTensionRecord(100100));  // 12.4 s
    EXPECT_EQ(TensionResult.identifier, "20261213_173012_1234");
}

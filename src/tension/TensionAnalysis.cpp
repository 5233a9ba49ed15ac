#include "tension/TensionAnalysis.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "loadcell/Regression.h"
#include "mechanics/Fiber.h"
#include "params/Parameters.h"
#include "params/Utilities.h"
#include "seams/Services.h"
#include "tension/LoadTimePlotsView.h"

TensionResultGlobals TensionResult;

LoadTimePlotsView* TensionPlotsView = nullptr;

namespace {

// Above this share of a sample's neighbour the servo's logged speed is taken
// for the jump of the break, not for the pull.
constexpr double kSpeedJump = 1.05;

// The capture from its oldest sample on, stably sorted by the controller's
// clock, with times counted from `originClockMs`.
void TakeRecordInTimeOrder(AnalysedRecord& record, int32_t originClockMs) {
    const int n = CapturedCount();
    const int oldest = Capture.wrapped ? Capture.next : 0;
    std::array<int, kCaptureSamples> order{};
    for (int k = 0; k < n; ++k) order[size_t(k)] = (oldest + k) % kCaptureSamples;
    std::stable_sort(order.begin(), order.begin() + n, [](int a, int b) {
        return Capture.time[size_t(a)] < Capture.time[size_t(b)];
    });
    const double origin = double(originClockMs) / 1000;
    for (int k = 0; k < n; ++k) {
        const auto from = size_t(order[size_t(k)]);
        const auto to = size_t(k);
        record.time[to] = Capture.time[from] - origin;
        record.load[to] = Capture.load[from];
        record.position[to] = Capture.position[from];
        record.speed[to] = Capture.speed[from];
    }
    record.count = n;
}

// The recorded total loads become the glass's share, with its stress and
// strain.
void SplitLoads(AnalysedRecord& record) {
    for (size_t k = 0; k < size_t(record.count); ++k)
        record.load[k] = TotalLoad2Fiber(record.load[k], record.stress[k], record.strain[k]);
}

int FirstMaximum(const AnalysedRecord& record) {
    int maximum = 0;
    for (int k = 1; k < record.count; ++k)
        if (record.load[size_t(k)] > record.load[size_t(maximum)])
            maximum = k;
    return maximum;
}

// With no share asked for, the whole loading curve up to the maximum counts,
// a reading just below zero at its foot included.
int FirstAnalysed(const AnalysedRecord& record) {
    if (Param.RateCalculationPct <= 0)
        return 0;
    const double threshold =
        double(Param.RateCalculationPct) / 100 * record.load[size_t(record.maximum)];
    int first = 0;
    while (first < record.maximum && record.load[size_t(first)] < threshold) ++first;
    return first;
}

// The servo speeds up when the load falls at the break; the samples taken
// then do not describe the pull.
void CleanUpSpeeds(AnalysedRecord& record) {
    auto& speed = record.speed;
    const auto top = size_t(record.maximum);
    if (record.maximum != record.first && speed[top] > kSpeedJump * speed[top - 1])
        speed[top] = speed[top - 1];
    for (size_t k = top + 1; k < size_t(record.count); ++k)
        if (speed[k] > kSpeedJump * speed[top])
            speed[k] = speed[k - 1];
}

struct Slope {
    double value = 0;
    double error = 0;
};

// A fit that could not be made (no spread in time) or an error that is no
// number gives 0.
Slope FitSlope(std::span<const double> time, std::span<const double> values) {
    const Math::RegressionResults fit = Math::Regression(time, values, {}, false);
    Slope slope;
    if (fit.Has(Math::Fit::m) && std::isfinite(fit.Value(Math::Fit::m)))
        slope.value = fit.Value(Math::Fit::m);
    if (fit.Has(Math::Fit::delm) && std::isfinite(fit.Value(Math::Fit::delm)))
        slope.error = fit.Value(Math::Fit::delm);
    return slope;
}

void TellRatesSetToZero() {
    MsgBox(QStringLiteral("Too few data points past 80% for rate analysis"), Mb::Exclamation,
           QStringLiteral("RATES SET TO ZERO"));
}

// The straight-line rates over the analysed part of the curve. Two points
// give their own slope without an error.
TensionRates RatesOver(const AnalysedRecord& record) {
    const int m = record.maximum - record.first + 1;
    if (m < 2) {
        TellRatesSetToZero();
        return {};
    }
    const auto first = size_t(record.first);
    const auto count = size_t(m);
    static std::array<double, kCaptureSamples> positions;
    for (size_t k = 0; k < count; ++k) positions[k] = double(record.position[first + k]);
    const std::span<const double> time(record.time.data() + first, count);
    const Slope speed = FitSlope(time, std::span<const double>(positions.data(), count));
    const Slope strain =
        FitSlope(time, std::span<const double>(record.strain.data() + first, count));
    const Slope stress =
        FitSlope(time, std::span<const double>(record.stress.data() + first, count));
    const double perMinute = 60;
    TensionRates rates;
    rates.speed = speed.value * Param.MicronsPerStep;
    rates.strainRate = strain.value * perMinute;
    rates.stressRate = stress.value;
    if (m >= 3) {
        rates.speedError = speed.error * Param.MicronsPerStep;
        rates.strainRateError = strain.error * perMinute;
        rates.stressRateError = stress.error;
    }
    return rates;
}

// A break load of nothing is an uncalibrated cell or an empty grip: a row of
// zeros would pass for a result.
void TellNoBreakLoad(double pmax) {
    MsgBox("The largest load of the test was " + FormatFixed(pmax, 1, 2) +
               " N: there is no break load to report.\r"
               "Check the load cell's calibration and the fiber's mounting.",
           Mb::Exclamation, QStringLiteral("NO BREAK LOAD"));
}

QString IdentifierOf(const QDateTime& breakTime) {
    return breakTime.toString(QStringLiteral("yyyyMMdd_HHmmss_")) +
           QString::number(Param.SpecimenCount).rightJustified(3, QLatin1Char('0'));
}

}  // namespace

bool AnalyseTensionRecord(int32_t originClockMs) {
    // The previous result stays for Review until this one is complete.
    static TensionResultGlobals work;
    work = TensionResult;
    AnalysedRecord& record = work.record;
    TakeRecordInTimeOrder(record, originClockMs);
    record.first = record.maximum = 0;
    if (record.count == 0) {
        TellRatesSetToZero();
        return false;
    }
    SplitLoads(record);
    record.maximum = FirstMaximum(record);
    work.pmax = record.load[size_t(record.maximum)];
    if (!(work.pmax > 0)) {
        TellNoBreakLoad(work.pmax);
        return false;
    }
    record.first = FirstAnalysed(record);
    CleanUpSpeeds(record);
    work.rates = RatesOver(record);
    work.experimentType = Param.ExptType;
    work.breakTime = work.startTime.addSecs(std::llround(record.time[size_t(record.maximum)]));
    work.identifier = IdentifierOf(work.breakTime);
    work.valid = true;
    TensionResult = work;
    return true;
}

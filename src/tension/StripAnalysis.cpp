/*
 * Finds, in a strip or pullout pull's force record, the stretch at or above the threshold force
 * and a percentage window inside it, then takes peak, mean and sample standard deviation over that
 * window. AnalyseStripForces checks in order for an empty record, too few records, nothing above
 * the threshold and too narrow a window, so StatisticsOver never sees b equal to a.
 * AnalyseStripRecord tells the person why there is no result, and overwrites StripResult only on
 * success.
 */
#include "tension/StripAnalysis.h"

#include <algorithm>
#include <cmath>

#include "params/Parameters.h"
#include "params/Utilities.h"
#include "seams/Services.h"

// Holds the last successful analysis; a failed pull leaves the previous one in place.
StripResultGlobals StripResult;

// Integer division and remainder keep the hundredths exact: 250 gives 2, 350 gives 4, 251 gives 3.
int RoundHundredthsHalfEven(int64_t hundredths) {
    int64_t whole = hundredths / 100;
    const int64_t rest = hundredths % 100;
    if (rest > 50 || (rest == 50 && whole % 2 != 0))
        ++whole;
    return int(whole);
}

StripWindow FindStripWindow(const std::vector<float>& force, float threshold, int startPct,
                            int stopPct) {
    const int n = int(force.size());
    StripWindow w;
    // force is 0-based; the indexes here are the record's, from 1.
    auto at = [&force](int i) { return force[size_t(i - 1)]; };
    if (threshold <= 0) {
        w.s = 1;
        w.e = n;
    } else {
        w.s = 1;
        // The forward search stops at n - 10 even when no force there reaches the threshold; if
        // nothing after it does either, the backward search brings e down to s and the analysis
        // reports BelowThreshold.
        while (w.s < n - 10 && at(w.s) < threshold)
            ++w.s;
        w.e = n;
        while (w.e > w.s && at(w.e) < threshold)
            --w.e;
    }
    // The start counts the points of the part, the stop its span.
    w.a = RoundHundredthsHalfEven(int64_t(w.s) * 100 + int64_t(w.e - w.s + 1) * startPct);
    w.b = RoundHundredthsHalfEven(int64_t(w.s) * 100 + int64_t(w.e - w.s) * stopPct);
    return w;
}

StripStatistics StatisticsOver(const std::vector<float>& force, int a, int b) {
    StripStatistics r;
    // The peak moves only on a strictly larger force, so a tie keeps the earliest index.
    float peak = force[size_t(a - 1)];
    r.peakIndex = a;
    double sum = 0;
    for (int i = a; i <= b; ++i) {
        const float f = force[size_t(i - 1)];
        if (f > peak) {
            peak = f;
            r.peakIndex = i;
        }
        sum += f;
    }
    r.peak = peak;
    const int count = b - a + 1;
    r.mean = sum / count;
    double squares = 0;
    for (int i = a; i <= b; ++i) {
        const double d = double(force[size_t(i - 1)]) - r.mean;
        squares += d * d;
    }
    // Divides by b - a, one less than the point count, for the sample standard deviation.
    r.stdDev = std::sqrt(squares / (b - a));
    return r;
}

StripOutcome AnalyseStripForces(const std::vector<float>& force, float threshold, int startPct,
                                int stopPct) {
    StripOutcome out;
    const int n = int(force.size());
    if (n == 0) {
        out.verdict = StripVerdict::NoData;
        return out;
    }
    // With at least 11 records, FindStripWindow's forward search limit of n - 10 is 1 or more.
    if (n < kStripMinRecords) {
        out.verdict = StripVerdict::TooFewRecords;
        return out;
    }
    out.window = FindStripWindow(force, threshold, startPct, stopPct);
    if (out.window.s == out.window.e) {
        out.verdict = StripVerdict::BelowThreshold;
        return out;
    }
    // Checked before the statistics: a narrower window divides by b - a
    // of 0 and makes no result anyway.
    if (out.window.b - out.window.a < kStripMinSpan) {
        out.verdict = StripVerdict::TooNarrow;
        return out;
    }
    out.statistics = StatisticsOver(force, out.window.a, out.window.b);
    out.verdict = StripVerdict::Analysed;
    return out;
}

namespace {

void TellNoStripResult(StripVerdict verdict, int records) {
    switch (verdict) {
        case StripVerdict::NoData:
            MsgBox("No data captured", Mb::Exclamation, "NO DATA");
            return;
        case StripVerdict::TooFewRecords:
            MsgBox("Only " + QString::number(records) + " force readings were recorded; at least " +
                       QString::number(kStripMinRecords) +
                       " are needed to find the force above the threshold.\r"
                       "This result will not be reported.",
                   Mb::Exclamation, "NO DATA");
            return;
        case StripVerdict::BelowThreshold:
            MsgBox("No data exceeded the threshold force", Mb::Exclamation, "NO DATA");
            return;
        case StripVerdict::TooNarrow:
            MsgBox("Not enough data to be significant - this result will not be reported",
                   Mb::Exclamation, "NO DATA");
            return;
        case StripVerdict::Analysed:
            return;
    }
}

QString StripIdentifierOf(const QDateTime& endTime) {
    return endTime.toString(QStringLiteral("yyyyMMdd_HHmmss_")) +
           QString::number(Param.SpecimenCount).rightJustified(3, QLatin1Char('0'));
}

}  // namespace

bool AnalyseStripRecord(const UploadedForcePosition& record, const QDateTime& endTime) {
    const StripOutcome outcome = AnalyseStripForces(record.forceN, Param.ThresholdForce,
                                                    Param.StartAnalysisPct, Param.StopAnalysisPct);
    if (outcome.verdict != StripVerdict::Analysed) {
        TellNoStripResult(outcome.verdict, int(record.forceN.size()));
        return false;
    }
    StripResult.valid = true;
    StripResult.record = record;
    StripResult.window = outcome.window;
    StripResult.statistics = outcome.statistics;
    StripResult.endTime = endTime;
    StripResult.identifier = StripIdentifierOf(endTime);
    return true;
}

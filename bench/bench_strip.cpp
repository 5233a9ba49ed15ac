// The analysis of a strip pull's uploaded record of 1024 force readings
// (the controller's whole buffer) beside its goal of 10 ms; the row of that
// record is timed too.
//
// Usage: bench_strip [--runs N]   (default 50 analyses)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "params/Parameters.h"
#include "startup/FixProgramType.h"
#include "startup/ProgramState.h"
#include "support/ProgramFixture.h"
#include "tension/StripAnalysis.h"
#include "BenchTiming.h"

namespace {

constexpr double kGoalMs = 10;

// 102.4 mm of pull: no force for 5 mm, a rise to 2.2 N over half a
// millimetre, a falling plateau with stick-slip, and the bare fiber's
// 0.05 N for the last 20 mm.
UploadedForcePosition StripRecord() {
    UploadedForcePosition r;
    for (int i = 1; i <= 1024; ++i) {
        const double x = i * 0.1;
        double f = 0;
        if (x > 5 && x < 82)
            f = 2.2 * std::min(1.0, (x - 5) / 0.5) * (1 - (x - 5) / 230) *
                (1 + 0.04 * std::sin(9 * x));
        else if (x >= 82)
            f = 0.05;
        r.positionMm.push_back(float(x));
        r.forceN.push_back(float(f));
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = RunsFromArguments(argc, argv, 50);

    TestServices services;
    ResetProgramState();
    FixProgramType(ProgramKind::Mavek);
    Param.ThresholdForce = 0.5f;
    Param.StartAnalysisPct = 20;
    Param.StopAnalysisPct = 100;
    const UploadedForcePosition record = StripRecord();
    const QDateTime end(QDate(2026, 1, 2), QTime(3, 4, 5));

    std::vector<double> analysis, row;
    bool analysed = true;
    for (int i = 0; i < runs; ++i) {
        analysis.push_back(
            MillisecondsOf([&] { analysed = AnalyseStripRecord(record, end) && analysed; }));
        row.push_back(MillisecondsOf([] { (void)StripResultRow(); }));
    }
    if (!analysed) {
        std::printf("FAIL: the record was not analysed\n");
        return 1;
    }
    std::sort(analysis.begin(), analysis.end());
    std::sort(row.begin(), row.end());
    const double worst = analysis.back();
    const StripWindow& w = StripResult.window;
    std::printf("analysis of %zu records: median %.3f ms, worst %.3f ms (goal <= %.0f ms) %s\n",
                record.forceN.size(), analysis[analysis.size() / 2], worst, kGoalMs,
                worst <= kGoalMs ? "ok" : "OVER");
    std::printf("  s %d e %d a %d b %d, peak %.3f N, mean %.3f N, std dev %.3f N\n", w.s, w.e, w.a,
                w.b, StripResult.statistics.peak, StripResult.statistics.mean,
                StripResult.statistics.stdDev);
    std::printf("datasheet row: median %.3f ms\n", row[row.size() / 2]);
    return worst <= kGoalMs ? 0 : 1;
}

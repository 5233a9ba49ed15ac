// The time to render the strength report of ten groups of 30 breaks each
// (the table, both plots with their confidence bands, the fatigue result)
// into a PDF. Goal: under 2 s.
//
// Usage: bench_report [--runs N]

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <random>

#include "BenchTiming.h"
#include "analysis/StrengthReport.h"

namespace {

// Ten speeds, each with 30 Weibull-distributed stresses that fall slowly
// with the speed.
Analysis::StrengthData TenGroups() {
    Analysis::StrengthData data;
    std::mt19937 random(7);
    int line = 0;
    for (int g = 0; g < 10; ++g) {
        const double speed = 10.0 * std::pow(2.0, g);
        std::weibull_distribution<double> stress(20.0, 5000.0 * std::pow(speed, 1.0 / 21));
        for (int i = 0; i < 30; ++i) {
            Analysis::StrengthRow row;
            row.line = ++line;
            row.fileLine = line + 1;
            row.stress = stress(random);
            row.strain = *row.stress / 720.0;
            row.setRate = speed;
            row.rateKind = Analysis::RateKind::BendSpeed;
            row.setRateText = QString("%1 µm/s").arg(speed);
            data.rows.push_back(row);
        }
    }
    return data;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = RunsFromArguments(argc, argv, 3);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const Analysis::StrengthData data = TenGroups();
    const Analysis::StrengthAnalysis analysis = Analysis::AnalyseStrength(data, {});
    Analysis::FileSnapshot snapshot;
    snapshot.path = "/bench/ten-groups.csv";
    snapshot.sha256 = QString(64, QChar('0'));
    const Analysis::ReportSource source{&snapshot, &data, &analysis, "bench", "0"};
    QTemporaryDir dir;
    std::printf("groups %zu\n", analysis.groups.size());
    for (int run = 0; run < runs; ++run) {
        QString error;
        bool written = false;
        const double ms = MillisecondsOf([&] {
            written = Analysis::WriteStrengthReport(dir.filePath("report.pdf"), source, &error);
        });
        if (!written) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("report of 10 groups: %8.1f ms (goal < 2000 ms)\n", ms);
    }
    return 0;
}

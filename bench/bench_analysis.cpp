// The strength analysis of a long bend campaign: a 100 000-row file at four
// speeds, read once (snapshot and hash), parsed and analysed with every
// group's bounds and the fatigue figures.

#include <sys/resource.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <random>

#include "BenchTiming.h"
#include "analysis/StrengthAnalysis.h"
#include "analysis/StrengthData.h"

namespace {

// Getrusage reports ru_maxrss in kilobytes on Linux. It is a high-water mark for the whole
// process, so it can only grow, and differences between two calls show how far a phase raised the
// peak.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Weibull strengths (shape 20) whose scale rises with the speed as n_d = 20 gives.
QByteArray BendFile(int rows) {
    // The header is turned into Latin-1, so the µ of the unit columns is written as a single byte,
    // as in a file the program writes.
    QByteArray b = QString::fromUtf8(
                       "N,i,g,d (µm),e (%),s (MPa),v (µm/s),e. (%/min),s. (MPa/s), s. nom,t (s),"
                       "date,time,comments,df dc zo ga Eo Ea go/v start\r\n")
                       .toLatin1();
    // A fixed seed, so every run and every machine writes and analyses the same file.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> uniform(0, 1);
    const double speeds[] = {10, 100, 1000, 10000};
    char line[320];
    for (int i = 0; i < rows; ++i) {
        // The rows fall into four equal blocks, one per speed. With 100000 rows, i = 25000 gives
        // 100000 / 100000 = 1, which is 100 µm/s.
        const double speed = speeds[i * 4 / rows];
        // The scale grows with speed to the power 1/19. At 100 it is 5500; at 10000 it is 5500 ·
        // 100^(1/19) ≈ 7010; at 10 it is about 4870.
        const double scale = 5500 * std::pow(speed / 100, 1.0 / 19);
        // Inverse of the Weibull distribution function with shape 20. Because u lies in [0, 1), 1
        // − u is never zero, so the logarithm stays finite.
        const double stress = scale * std::pow(-std::log(1 - uniform(random)), 1.0 / 20);
        const double strain = stress / 720;
        const int n = std::snprintf(
            line, sizeof line,
            "%d,%d:%d,%d,%.1f,%.3f,%.1f,%.1f,%.3f,%.2f,%.2f,%.2f,24/05/01,10:%02d:%02d,,"
            "125 250 350 90 72 3 %g 24/05/01 10:00:00\r\n",
            i + 1, 1 + i * 4 / rows, i % 1000, i % 1000, 1200.5 - strain * 10, strain, stress,
            speed, strain / 10 * speed, stress / 100 * speed, stress / 50 * speed, 600 / speed,
            (i / 60) % 60, i % 60, speed);
        // Only the n characters snprintf wrote are appended, not the whole 320-byte buffer.
        b.append(line, n);
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = RunsFromArguments(argc, argv, 3);
    QTemporaryDir dir;
    const QString path = dir.filePath("campaign.csv");
    // The file is built inside a lambda so its bytes are freed, and the QFile closed, before the
    // baseline of the peak is read and the timed runs begin.
    const qint64 fileSize = [&] {
        const QByteArray bytes = BendFile(100000);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return qint64(-1);
        f.write(bytes);
        return qint64(bytes.size());
    }();
    if (fileSize < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const long before = PeakKilobytes();
    // Both bests start far above any real time, so the first run always replaces them.
    double best = 1e9, bestReading = 1e9;
    Analysis::StrengthAnalysis last;
    for (int r = 0; r < runs; ++r) {
        // A fresh optional each run. If the snapshot or the parse fails, it stays empty, the
        // analysis is skipped, and only the read is timed.
        std::optional<Analysis::StrengthData> data;
        const double reading = MillisecondsOf([&] {
            QString error;
            const auto snapshot = Analysis::TakeSnapshot(path, &error);
            if (snapshot)
                data = Analysis::ParseStrengthData(snapshot->bytes, &error);
        });
        const double analysing = MillisecondsOf([&] {
            if (data)
                last = Analysis::AnalyseStrength(*data, {});
        });
        bestReading = std::min(bestReading, reading);
        // The two bests are taken separately and can come from different runs.
        best = std::min(best, reading + analysing);
    }
    std::printf("snapshot and parse: best %.0f ms\n", bestReading);
    const long peak = PeakKilobytes() - before;
    std::printf("analysis of %d rows (%.1f MB): best of %d %.0f ms (goal <= 500 ms)\n", 100000,
                double(fileSize) / 1e6, runs, best);
    std::printf("peak memory above the start: %.1f MB against 3x the file %.1f MB\n",
                double(peak) / 1024, 3 * double(fileSize) / 1e6);
    for (const auto& g : last.groups)
        std::printf("  %s: n %zu, m %.2f, scale %.1f\n", qPrintable(g.key), g.stats.n,
                    g.weibull.fit ? g.weibull.fit->shape.value : 0.0,
                    g.weibull.fit ? g.weibull.fit->scale.value : 0.0);
    const auto& f = last.fatigue;
    auto show = [](const char* name, const Analysis::FatigueLine& l) {
        std::printf("  n_d %s: %.2f [%.2f, %.2f]\n", name, l.nd.value.value_or(0),
                    l.ndLower.value.value_or(0), l.ndUpper.value.value_or(0));
    };
    show("all rows", f.allRows);
    show("medians", f.medians);
    show("pooled", f.pooled);
    // Only the time decides the exit status. The memory figure is printed for comparison but never
    // checked.
    return best <= 500 ? 0 : 1;
}

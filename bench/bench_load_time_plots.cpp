// How long the load-time plots window takes to open with a full record: the
// window made, its three charts filled from 1000 samples and drawn once, with
// markers on every point (the heavier look) and with lines only.
//
// Usage: bench_load_time_plots [repeats]   (default 5; the slowest is reported)
//        bench_load_time_plots --show SECONDS  shows the window with the full
//        record on the display for a look (or a screenshot), then exits.

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "startup/ProgramState.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDoubles.h"
#include "tension/TensionAnalysis.h"
#include "ui/frmLoadTimePlots.h"

namespace {

// A full record: a rise over 1000 samples with the break at sample 900.
void FillFullRecord() {
    AnalysedRecord& r = TensionResult.record;
    r.count = kCaptureSamples;
    r.first = 540;
    r.maximum = 900;
    for (int i = 0; i < kCaptureSamples; ++i) {
        const auto at = size_t(i);
        r.time[at] = 0.1 * i;
        r.load[at] = i <= 900 ? 0.02 * i + 0.01 * std::sin(i) : 0.1;
        r.stress[at] = 500.0 * r.load[at];
        r.strain[at] = 0.7 * r.load[at];
        r.position[at] = 40 * i;
        r.speed[at] = 400.0 + 3.0 * std::cos(0.1 * i);
    }
    TensionResult.valid = true;
    TensionResult.experimentType = 1;
    TensionResult.identifier = "20261213_120000_001";
}

double OpenSeconds(bool dots) {
    Param.PlotsShowDots = dots;
    const auto start = std::chrono::steady_clock::now();
    {
        frmLoadTimePlots window(nullptr);
        window.ShowResult();
        window.show();
        QApplication::processEvents();
        // Drawn once, as the person first sees it.
        (void)window.grab();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

}  // namespace

int main(int argc, char** argv) {
    const bool showOnly = argc > 2 && std::strcmp(argv[1], "--show") == 0;
    if (!showOnly)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeats = argc > 1 && !showOnly ? std::max(1, std::atoi(argv[1])) : 5;

    ScriptedDialogs dialogs;
    MemorySettings settings;
    TestProcessControl process;
    Services& s = Svc();
    s.dialogs = &dialogs;
    s.settings = &settings;
    s.process = &process;
    ResetProgramState();
    SetProgramType(ProgramKind::Kortel);
    LoadParameters();
    FillFullRecord();
    if (showOnly) {
        frmLoadTimePlots window(nullptr);
        window.ShowResult();
        window.show();
        QTimer::singleShot(int(std::atof(argv[2]) * 1000), &app, &QApplication::quit);
        return app.exec();
    }

    double slowest = 0;
    for (const bool dots : {true, false}) {
        double worst = 0, first = 0;
        for (int i = 0; i < repeats; ++i) {
            const double took = OpenSeconds(dots);
            if (i == 0)
                first = took;
            worst = std::max(worst, took);
        }
        std::printf("Load-time plots, 1000 samples, %s: first opening %.3f s, slowest of %d %.3f s\n",
                    dots ? "markers and lines" : "lines only", first, repeats, worst);
        slowest = std::max(slowest, worst);
    }
    const bool ok = slowest < 0.5;
    std::printf("Limit 0.5 s: %s\n", ok ? "met" : "NOT MET");
    return ok ? 0 : 1;
}

// A slow tension test to break, whole: 1 MPa/s from a 2 N preload to the
// break of a specimen of 11000 MPa inert strength, which stress corrosion
// brings down to about 3000 MPa (some 50 minutes on the controller's clock),
// on the simulated tension tester inside the program on the virtual clock,
// timed in wall-clock seconds against its goal of 20 s. The realised stress
// rate of the row is printed beside the rate asked.
//
// The heap allocations of the move loop between its refreshes are counted
// too, with those the simulated controller makes inside the serial link's
// calls told apart: they are the simulator's, not the program's.
//
// Usage: bench_tension_long [--runs N]   (default 3 tests)

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "data/DataFile.h"
#include "data/DataGlobals.h"
#include "data/Datasheet.h"
#include "data/HeadlessDataFileWindows.h"
#include "hw/ApTimer.h"
#include "hw/controller/RabbitStuff.h"
#include "mechanics/Fiber.h"
#include "motion/Motion.h"
#include "motion/MovingView.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "seams/SerialLink.h"
#include "seams/Services.h"
#include "sim/sc/InProcessController.h"
#include "startup/FixProgramType.h"
#include "startup/ProgramState.h"
#include "support/ProgramFixture.h"
#include "support/TensileSetUp.h"
#include "tension/Servo.h"
#include "tension/TensionAnalysis.h"
#include "tension/LoadTimePlotsView.h"
#include "tension/TensionRun.h"

#include "AllocationCount.h"
#include "BenchTiming.h"

namespace {

constexpr double kGoalSeconds = 20;
constexpr double kRate = 1;  // MPa/s
const char* const kStrength = "strength 11000";

// Allocations made while the program is inside a call of the serial link:
// on the simulated rig that is where the controller itself runs.
long gLinkAllocations = 0;

class LinkCallScope {
public:
    LinkCallScope() : before_(gAllocations.load(std::memory_order_relaxed)) {}
    ~LinkCallScope() { gLinkAllocations += gAllocations.load(std::memory_order_relaxed) - before_; }
    LinkCallScope(const LinkCallScope&) = delete;
    LinkCallScope& operator=(const LinkCallScope&) = delete;

private:
    long before_;
};

class CountedLink : public SerialLink {
public:
    explicit CountedLink(std::unique_ptr<SerialLink> link) : link_(std::move(link)) {}
    OpenResult Open() override {
        LinkCallScope s;
        return link_->Open();
    }
    void Close() override {
        LinkCallScope s;
        link_->Close();
    }
    bool IsOpen() override { return link_->IsOpen(); }
    QString DeviceName() const override { return link_->DeviceName(); }
    bool Write(const QByteArray& bytes) override {
        LinkCallScope s;
        return link_->Write(bytes);
    }
    int BytesWaiting() override {
        LinkCallScope s;
        return link_->BytesWaiting();
    }
    QByteArray ReadAll() override {
        LinkCallScope s;
        return link_->ReadAll();
    }
    bool WaitForInput(int milliseconds) override {
        LinkCallScope s;
        return link_->WaitForInput(milliseconds);
    }
    int OutputQueued() override {
        LinkCallScope s;
        return link_->OutputQueued();
    }
    int OutputBufferSize() const override { return link_->OutputBufferSize(); }
    void DiscardOutput() override {
        LinkCallScope s;
        link_->DiscardOutput();
    }
    void DiscardInput() override {
        LinkCallScope s;
        link_->DiscardInput();
    }

private:
    std::unique_ptr<SerialLink> link_;
};

class CountedLinks : public SerialLinkFactory {
public:
    explicit CountedLinks(SerialLinkFactory& inner) : inner_(inner) {}
    std::unique_ptr<SerialLink> MakeForCom(int comNumber) override {
        return Wrap(inner_.MakeForCom(comNumber));
    }
    std::unique_ptr<SerialLink> MakeForPath(const QString& devicePath) override {
        return Wrap(inner_.MakeForPath(devicePath));
    }
    std::vector<int> ComNumbers() override { return inner_.ComNumbers(); }

private:
    static std::unique_ptr<SerialLink> Wrap(std::unique_ptr<SerialLink> link) {
        return link ? std::make_unique<CountedLink>(std::move(link)) : nullptr;
    }
    SerialLinkFactory& inner_;
};

// The moving window, unseen: it marks the end of each refresh (every call
// of a refresh is a mark; the next refresh opens with the position), so the
// allocations from one refresh's end to the next one's start are the move
// loop's own.
class GapCountingView : public MovingView {
public:
    void Open(const QString& title, bool) override {
        counting = title == "BREAKING FIBER";
        haveMark = false;
    }
    void ShowPosition(int32_t) override {
        if (counting && haveMark) {
            const long total = gAllocations.load(std::memory_order_relaxed) - mark;
            const long inLink = gLinkAllocations - linkMark;
            ++gaps;
            allocations += total;
            linkAllocations += inLink;
            if (total - inLink > 0)
                ++gapsAllocating;
        }
        Mark();
    }
    void ShowBreakLabel(const QString&) override { Mark(); }
    void ShowLoad(const QString&) override { Mark(); }
    void Close() override { counting = false; }

    bool counting = false;
    long gaps = 0, allocations = 0, linkAllocations = 0, gapsAllocating = 0;

private:
    void Mark() {
        mark = gAllocations.load(std::memory_order_relaxed);
        linkMark = gLinkAllocations;
        haveMark = true;
    }
    bool haveMark = false;
    long mark = 0, linkMark = 0;
};

double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct LongRun {
    double wallSeconds = 0;
    double simulatedSeconds = 0;
    double realisedRate = 0, realisedRateError = 0;
    double pmax = 0;
    int rows = 0;
    bool clean = true;  // nobody was shown anything unexpected
    long gaps = 0, gapAllocations = 0, gapLinkAllocations = 0, gapsAllocating = 0;
};

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

LongRun RunOnce(unsigned seed) {
    TestServices services;
    ResetProgramState();
    FixProgramType(ProgramKind::Kortel);
    ApTimer::Initialise();
    InProcessController controller(services.clock, Config(RigMode::Tensile, seed), 1);
    CountedLinks links(controller);
    Svc().serial = &links;
    if (!RabbitStuff::OpenControllerPort(1))
        Fail("the in-process controller did not open");
    RabbitGlobals.Found = true;
    LoadParameters();
    if (!DriveCountingFromZero() ||
        !CalibrateFromTruth(Config(RigMode::Tensile, seed).rig.cells[0], 64))
        Fail("the drive or the load cell could not be set up");
    InitFiber(false);
    GapCountingView view;
    Motion.View = &view;
    TensionPlotsView = nullptr;
    InitDatasheet();
    HeadlessDataFileWindows windows;
    Data.Windows = &windows;
    QTemporaryDir dir;
    if (!dir.isValid() || !file2grd(dir.filePath("long.dat")))
        Fail("no data file");
    Param.AutoGotoLoadPos = false;
    Param.ExptType = 1;
    Param.ExptStressRate = float(kRate);
    Param.PreloadType = 1;
    Param.PreloadLoad = 2;
    for (const char* line : {kStrength, "mount"})
        if (!controller.Control(line).startsWith("ok"))
            Fail(line);
    services.dialogs.Expect("REPORT RESULTS", Mb::Yes);

    const int32_t clockFrom = controller.WithModel([](ControllerModel& m) {
        return int32_t(m.Time() * 1000);
    });
    const double wallFrom = WallSeconds();
    const BreakReport report = tensionRunToBreak();
    LongRun run;
    run.wallSeconds = WallSeconds() - wallFrom;
    run.simulatedSeconds =
        controller.WithModel([](ControllerModel& m) { return m.Time(); }) - clockFrom / 1000.0;
    run.rows = report.rows;
    run.pmax = TensionResult.pmax;
    run.realisedRate = TensionResult.rates.stressRate;
    run.realisedRateError = TensionResult.rates.stressRateError;
    run.clean = services.dialogs.failures.isEmpty() && services.dialogs.AllAnswered();
    for (const QString& failure : services.dialogs.failures)
        std::printf("    %s\n", qPrintable(failure));
    run.gaps = view.gaps;
    run.gapAllocations = view.allocations;
    run.gapLinkAllocations = view.linkAllocations;
    run.gapsAllocating = view.gapsAllocating;
    Motion.View = nullptr;
    Data.Windows = nullptr;
    RabbitStuff::ClosePort();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = RunsFromArguments(argc, argv, 3);
    if (std::FILE* loadavg = std::fopen("/proc/loadavg", "r")) {
        double oneMinute = 0;
        if (std::fscanf(loadavg, "%lf", &oneMinute) == 1)
            std::printf("load average over the last minute: %.2f\n\n", oneMinute);
        std::fclose(loadavg);
    }
    std::printf("tension test at %g MPa/s to break, 2 N preload, virtual time:\n", kRate);
    std::vector<double> walls;
    bool allWhole = true;
    for (int i = 0; i < runs; ++i) {
        const LongRun run = RunOnce(unsigned(51 + i));
        walls.push_back(run.wallSeconds);
        const bool whole = run.rows == 1 && run.clean;
        allWhole = allWhole && whole;
        std::printf(
            "  run %d: %.0f s on the controller's clock (%.1f min) in %.2f s of wall time, "
            "%d row, Pmax %.2f N, realised %.4f ± %.4f MPa/s%s\n",
            i + 1, run.simulatedSeconds, run.simulatedSeconds / 60, run.wallSeconds, run.rows,
            run.pmax, run.realisedRate, run.realisedRateError, whole ? "" : "  (NOT WHOLE)");
        std::printf(
            "    move loop between refreshes: %ld gaps, %ld allocations (%ld of them inside "
            "the serial link, where the simulated controller runs), %ld gaps with one of "
            "the program's own\n",
            run.gaps, run.gapAllocations, run.gapLinkAllocations, run.gapsAllocating);
    }
    std::sort(walls.begin(), walls.end());
    const double median = walls[walls.size() / 2];
    std::printf("  goal <= %.0f s of wall time, median:  %s (%.2f s; %.2f to %.2f s)\n",
                kGoalSeconds, allWhole && median <= kGoalSeconds ? "PASS" : "MISS", median,
                walls.front(), walls.back());
    return 0;
}

// The tensile servo's costs, each beside its goal:
//  - the CPU time and heap allocations of one svoCheck, with the speed
//    factor going to a load cell that only records it, against a rig whose
//    load follows the motor like a spring, with noise;
//  - the interval between load readings of a load-cell move, in real time,
//    on the simulated System Controller on a pseudo-terminal (tensile mode,
//    a specimen too strong to break), for a hook asking 0.1 s and one
//    leaving the period to the status poll;
//  - the wall time of a simulated hour (and, on request, a day) of a slow
//    servo pull on the program's virtual clock, with the simulated
//    controller inside the program.
//
// Usage: bench_servo [--steps N] [--poll-seconds S] [--day]
//   (default 200000 servo steps and 10 s of move per poll period; the
//   simulated day only with --day)

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <random>
#include <vector>

#include "hw/ApTimer.h"
#include "hw/Drive.h"
#include "hw/LoadCellPort.h"
#include "hw/Motor.h"
#include "hw/controller/RabbitStuff.h"
#include "loadcell/LoadAdc.h"
#include "mechanics/Fiber.h"
#include "motion/LoadPollHook.h"
#include "motion/Motion.h"
#include "motion/MovingView.h"
#include "params/Parameters.h"
#include "platform/QtSerialLink.h"
#include "platform/SteadyClock.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "sim/sc/ControllerModel.h"
#include "sim/sc/InProcessController.h"
#include "sim/sc/OperatorPanel.h"
#include "sim/sc/PtyServer.h"
#include "startup/FixProgramType.h"
#include "startup/ProgramState.h"
#include "support/ProgramFixture.h"
#include "support/SilentLoadCellPort.h"
#include "support/TensileSetUp.h"
#include "tension/CaptureRing.h"
#include "tension/Servo.h"
#include "tension/ServoInfoView.h"
#include "tension/TensionPoll.h"

#include "AllocationCount.h"

namespace {

const char* Verdict(bool met) {
    return met ? "PASS" : "MISS";
}

void StartAs(ProgramKind kind) {
    ResetProgramState();
    FixProgramType(kind);
}

// ---------------------------------------------------------------- svoCheck

int64_t ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A load cell that keeps only the count and the last of the speed factors
// sent, so that the servo's own cost is what is measured.
class CountingSpeedPort : public SilentLoadCellPort {
public:
    void SendSpeedFactor(double factor) override {
        lastFactor = factor;
        ++sent;
    }
    double lastFactor = 1;
    long sent = 0;
};

class CountingServoInfo : public ServoInfoView {
public:
    void ShowServoInfo(std::string_view) override { ++shown; }
    long shown = 0;
};

// A specimen on a machine softer than the servo's compliance factor allows
// for: the load follows the motor's position like a spring, with the
// converter's noise and now and then a grip that settles.
struct NoisySpringRig {
    double newtonsPerStep = 0;
    double position = 0;  // steps
    std::mt19937 random{20260};
    std::normal_distribution<double> noise{0, 0.02};    // N
    std::uniform_real_distribution<double> unit{0, 1};  // for the settling grip
    double Load() {
        double load = newtonsPerStep * position + noise(random);
        if (unit(random) < 0.01)
            load *= 0.9;
        return load;
    }
};

struct CheckCost {
    std::vector<double> steppingUs;  // CPU µs of each call that took a step
    long calls = 0, steps = 0, restarts = 0, clamped = 0, allocations = 0;
};

// One pull at `rate` MPa/s from no load to about where a good fiber
// breaks, every call of svoCheck timed.
void PullOnce(double rate, VirtualClock& clock, CheckCost& cost, long stepsWanted) {
    Param.ExptStressRate = float(rate);
    const double nominal =
        rate / (Param.Modulus * 1000) * Param.GaugeLength * 1000 / Param.MicronsPerStep;
    const double fiberNewtonsPerStep =
        FiberEA() / (Param.GaugeLength * 1000) * Param.MicronsPerStep;
    NoisySpringRig rig;
    rig.newtonsPerStep = fiberNewtonsPerStep / 1.4;
    int32_t controllerMs = 1000;
    if (svoInit(nominal, {0, controllerMs}) != ServoRefusal::None) {
        std::fprintf(stderr, "svoInit refused %g MPa/s\n", rate);
        std::exit(1);
    }
    const double endLoad = Stress2Load(4000);
    const double poll = Servo.Interval + 0.001;
    while (rig.newtonsPerStep * rig.position < endLoad && cost.steps < stepsWanted) {
        rig.position += ServoSpeed() * poll;
        clock.AdvanceSeconds(poll);
        controllerMs += int32_t(std::lround(poll * 1000));
        const ServoReading reading{rig.Load(), controllerMs};

        const long allocationsBefore = gAllocations.load(std::memory_order_relaxed);
        const int64_t before = ThreadCpuNs();
        const ServoStep step = svoCheck(reading);
        const int64_t after = ThreadCpuNs();
        cost.allocations += gAllocations.load(std::memory_order_relaxed) - allocationsBefore;

        ++cost.calls;
        if (step == ServoStep::Stepped) {
            ++cost.steps;
            cost.steppingUs.push_back(double(after - before) / 1000);
            if (Servo.Clamped)
                ++cost.clamped;
        } else if (step == ServoStep::Restarted) {
            ++cost.restarts;
        }
    }
    svoStop();
}

// What the timing itself shows around no work at all, as many times: the
// floor under the figures above (a tick, an interrupt, the machine's other
// work charged to this thread).
std::vector<double> EmptyRegionsUs(long count) {
    std::vector<double> us;
    us.reserve(size_t(count));
    for (long i = 0; i < count; ++i) {
        const int64_t before = ThreadCpuNs();
        const int64_t after = ThreadCpuNs();
        us.push_back(double(after - before) / 1000);
    }
    return us;
}

double Quantile(std::vector<double> sorted, double q) {
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size())))];
}

void BenchServoCheck(long stepsWanted) {
    TestServices services;
    StartAs(ProgramKind::Kortel);
    InitFiber(false);
    ApTimer::Initialise();
    Param.MaxStepRate = 5000;
    Param.MinServoLoad = 0.5f;
    Param.ComplianceFactor = 1.3f;
    Param.ExptType = 1;
    Param.FiberDiameter = 125;
    Param.Modulus = 72;
    Param.CoatingEA = 0;
    Param.GaugeLength = 500;
    Param.MicronsPerStep = 1;
    // The log line also goes into the information box.
    Param.DebugMode = true;
    CountingSpeedPort port;
    CountingServoInfo info;
    Servo.Port = &port;
    Servo.View = &info;

    CheckCost cost;
    cost.steppingUs.reserve(size_t(stepsWanted));
    // One rate in each band of the gain schedule, round and round.
    const double rates[] = {1, 10, 60, 200, 500};
    for (size_t i = 0; cost.steps < stepsWanted; ++i)
        PullOnce(rates[i % std::size(rates)], services.clock, cost, stepsWanted);
    Servo.Port = nullptr;
    Servo.View = nullptr;

    double total = 0;
    for (double us : cost.steppingUs) total += us;
    const double mean = total / double(cost.steppingUs.size());
    const double worst = Quantile(cost.steppingUs, 1.0);
    const double perCall = double(cost.allocations) / double(cost.calls);
    std::printf(
        "svoCheck: %ld calls, %ld steps (%ld at a clamp), %ld restarts below "
        "MinServoLoad, %ld factors sent, %ld box updates\n",
        cost.calls, cost.steps, cost.clamped, cost.restarts, port.sent, info.shown);
    std::printf("  CPU per step: mean %.2f µs  p99 %.2f µs  p99.9 %.2f µs  max %.2f µs\n", mean,
                Quantile(cost.steppingUs, 0.99), Quantile(cost.steppingUs, 0.999), worst);
    const std::vector<double> floor = EmptyRegionsUs(cost.steps);
    double floorTotal = 0;
    for (double us : floor) floorTotal += us;
    const double p999 = Quantile(cost.steppingUs, 0.999);
    std::printf(
        "  the same timing around no work:    mean %.2f µs  p99 %.2f µs  p99.9 %.2f µs  "
        "max %.2f µs\n",
        floorTotal / double(floor.size()), Quantile(floor, 0.99), Quantile(floor, 0.999),
        Quantile(floor, 1.0));
    std::printf("  goal <= 50 µs CPU per call, mean:     %s (%.2f µs)\n", Verdict(mean <= 50),
                mean);
    std::printf("  goal <= 50 µs CPU per call, p99.9:    %s (%.2f µs)\n", Verdict(p999 <= 50),
                p999);
    std::printf(
        "  goal <= 50 µs CPU per call, max:      %s (%.2f µs; the timing alone reached "
        "%.2f µs)\n",
        Verdict(worst <= 50), worst, Quantile(floor, 1.0));
    std::printf("  goal 0 allocations per call:          %s (%ld in %ld calls, %.4f per call)\n",
                Verdict(cost.allocations == 0), cost.allocations, cost.calls, perCall);
}

// ------------------------------------------------------ the poll interval

class SilentMovingView : public MovingView {
public:
    void Open(const QString&, bool) override {}
    void ShowPosition(int32_t) override {}
    void ShowBreakLabel(const QString&) override {}
    void ShowLoad(const QString&) override {}
    void Close() override {}
};

// Records the program's clock at each reading; asks the move to stop once
// `seconds` have passed since the first reading.
class TimingPollHook : public LoadPollHook {
public:
    TimingPollHook(double asked, double seconds, size_t capacity)
        : asked_(asked), seconds_(seconds) {
        ticks.reserve(capacity);
    }
    double PollSeconds() const override { return asked_; }
    void OnLoadPoll(const LoadReading& reading) override {
        if (stopAsked)
            return;
        if (ticks.size() < ticks.capacity())
            ticks.push_back(ApTimer::Now());
        lastLoad = reading.load;
        const double elapsed = double(ticks.back() - ticks.front()) / double(ApTimer::Frequency());
        if (elapsed >= seconds_) {
            stopAsked = true;
            StopRequest();
        }
    }
    std::vector<int64_t> ticks;
    bool stopAsked = false;
    double lastLoad = 0;

private:
    double asked_;
    double seconds_;
};

struct PollFigures {
    double target = 0, mean = 0, worst = 0, seconds = 0, load = 0;
    size_t readings = 0;
    MoveResult result = MoveResult::TargetReached;
};

PollFigures TimeOnePollPeriod(double asked, double target, double seconds) {
    TimingPollHook hook(asked, seconds, size_t(seconds / target * 2 + 100));
    Motion.PollHook = &hook;
    Motion.BreakMove = false;
    PollFigures f;
    f.target = target;
    // Far enough that only the stop ends it: 200 steps/s for the run and more.
    f.result = Move(Motor.MotorPosition + int32_t(200 * (seconds + 30)), 200, 0, 0, "PULL");
    Motion.PollHook = nullptr;
    // The gaps between readings; the first reading's time from the move's
    // start is not a poll period.
    f.readings = hook.ticks.size();
    const double frequency = double(ApTimer::Frequency());
    for (size_t i = 1; i < hook.ticks.size(); ++i)
        f.worst = std::max(f.worst, double(hook.ticks[i] - hook.ticks[i - 1]) / frequency);
    f.seconds = double(hook.ticks.back() - hook.ticks.front()) / frequency;
    f.mean = f.seconds / double(hook.ticks.size() - 1);
    f.load = hook.lastLoad;
    return f;
}

QByteArray Operator(PtyServer& server, const char* line) {
    return server.WithModel([line](ControllerModel& m) { return OperatorCommand(m, line); });
}

// Without an event loop the serial port cannot use socket notifiers and
// says so on every open; the link polls instead, so the note is noise.
void QuietAboutNotifiers(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (!text.startsWith("QSocketNotifier: Can only be used with threads"))
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

const char* ResultName(MoveResult result) {
    switch (result) {
        case MoveResult::StoppedByUser:
            return "stopped on request";
        case MoveResult::TargetReached:
            return "target reached";
        case MoveResult::Break:
            return "break";
        default:
            return "other ending";
    }
}

int BenchPollInterval(double seconds) {
    qInstallMessageHandler(QuietAboutNotifiers);
    TestServices services;
    SteadyClock steady;
    StartAs(ProgramKind::Kortel);
    Svc().clock = &steady;
    ApTimer::Initialise();
    const ControllerConfig config = Config(RigMode::Tensile, 3);
    const LoadCellTruth cell = config.rig.cells[0];
    PtyServer server(config);
    QString error;
    if (!server.Open(&error)) {
        std::fprintf(stderr, "pseudo-terminal: %s\n", qPrintable(error));
        return 1;
    }
    server.Start();
    QtSerialLinkFactory ports({{3, server.SlavePath()}});
    Svc().serial = &ports;
    if (!RabbitStuff::OpenControllerPort(3)) {
        std::fprintf(stderr, "COM3 did not open\n");
        return 1;
    }
    RabbitGlobals.Found = true;
    // The simulated cell's own line, so loads come out in true newtons.
    if (!DriveCountingFromZero() || !CalibrateFromTruth(cell, 16)) {
        std::fprintf(stderr, "the drive or the load cell could not be set up\n");
        std::exit(1);
    }
    // A specimen that no pull of this length can break.
    for (const char* line : {"strength 1000000", "mount"}) {
        const QByteArray answer = Operator(server, line);
        if (!answer.startsWith("ok")) {
            std::fprintf(stderr, "%s: %s\n", line, answer.constData());
            return 1;
        }
    }
    SilentMovingView view;
    Motion.View = &view;
    Motion.BreaksExpected = 0;

    std::printf("\nload-cell move on the pseudo-terminal controller, real time, %.0f s each:\n",
                seconds);
    for (const double asked : {0.1, 0.0}) {
        const double target = asked > 0 ? std::min(asked, 0.3) : 0.3;
        const PollFigures f = TimeOnePollPeriod(asked, target, seconds);
        const bool meanMet = std::abs(f.mean / target - 1) <= 0.05;
        const bool worstMet = f.worst <= 2 * target;
        std::printf(
            "  hook asks %.1f s (target %.1f s): %zu readings over %.2f s, %s, "
            "last load %.2f N\n",
            asked, target, f.readings, f.seconds, ResultName(f.result), f.load);
        std::printf("    goal mean within ±5 %% of %.1f s:   %s (mean %.4f s, %+.2f %%)\n", target,
                    Verdict(meanMet), f.mean, (f.mean / target - 1) * 100);
        std::printf("    goal none over %.1f s:            %s (longest %.4f s)\n", 2 * target,
                    Verdict(worstMet), f.worst);
    }
    Motion.View = nullptr;
    RabbitStuff::ClosePort();
    return 0;
}

// ------------------------------------------- a servo run on virtual time

// Ends the move once the controller's clock, as the latest load reading
// stamped it, has run `seconds` past the run's start; the move loop shows
// the position at every refresh, so the check costs nothing of its own.
class ClockStoppingView : public SilentMovingView {
public:
    void ShowPosition(int32_t) override {
        if (!stopAsked && double(TensionLoad.ControllerClockMs - startMs) / 1000 >= seconds) {
            stopAsked = true;
            StopRequest();
        }
    }
    int32_t startMs = 0;
    double seconds = 0;
    bool stopAsked = false;
};

// The latest reading of a move, for the servo's start.
class LatestReadingHook : public LoadPollHook {
public:
    double PollSeconds() const override { return 0; }
    void OnLoadPoll(const LoadReading& reading) override { latest = reading; }
    LoadReading latest;
};

struct VirtualRun {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double simulatedSeconds = 0;
    double stressFrom = 0, stressTo = 0;  // MPa, by the load cell
    long servoSteps = 0;
    double servoInterval = 0;  // s
    MoveResult result = MoveResult::TargetReached;
};

double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A tensile specimen pre-loaded to a newton, then pulled at `rate` MPa/s
// under the servo, to a target it never reaches, for `seconds` of the
// controller's clock.
VirtualRun ServoRunOnVirtualTime(double rate, double seconds) {
    TestServices services;
    StartAs(ProgramKind::Kortel);
    ApTimer::Initialise();
    InProcessController controller(services.clock, Config(RigMode::Tensile, 7), 1);
    Svc().serial = &controller;
    const LoadCellTruth cell = Config(RigMode::Tensile).rig.cells[0];
    if (!RabbitStuff::OpenControllerPort(1)) {
        std::fprintf(stderr, "the in-process controller did not open\n");
        std::exit(1);
    }
    RabbitGlobals.Found = true;
    // The simulated cell's own line, so loads come out in true newtons.
    if (!DriveCountingFromZero() || !CalibrateFromTruth(cell, 16)) {
        std::fprintf(stderr, "the drive or the load cell could not be set up\n");
        std::exit(1);
    }
    InitFiber(false);
    Param.MaxStepRate = 5000;
    Param.MinServoLoad = 0.5f;
    Param.ComplianceFactor = 1.3f;
    Param.ExptType = 1;
    Param.ExptStressRate = float(rate);
    Param.FiberDiameter = 125;
    Param.Modulus = 72;
    Param.CoatingEA = 0;
    Param.GaugeLength = 500;
    Param.MicronsPerStep = 1;
    Param.DebugMode = true;
    controller.Control("mount");

    SilentMovingView quiet;
    Motion.View = &quiet;
    Motion.BreakMove = false;
    Motion.BreaksExpected = 0;
    // Taut to about a newton, above MinServoLoad, at a quick rate.
    LatestReadingHook preload;
    Motion.PollHook = &preload;
    if (Move(700, 200, 0, 0, "PRELOAD") != MoveResult::TargetReached) {
        std::fprintf(stderr, "the pre-load move did not reach its target\n");
        std::exit(1);
    }
    Motion.PollHook = nullptr;

    VirtualRun run;
    run.stressFrom = Load2Stress(preload.latest.load);
    const double nominal =
        rate / (Param.Modulus * 1000) * Param.GaugeLength * 1000 / Param.MicronsPerStep;
    if (svoInit(nominal, {preload.latest.load, preload.latest.clockMs}) != ServoRefusal::None) {
        std::fprintf(stderr, "svoInit refused %g MPa/s\n", rate);
        std::exit(1);
    }
    CaptureStart(1.0f);
    ClockStoppingView view;
    Motion.View = &view;
    view.startMs = preload.latest.clockMs;
    view.seconds = seconds;
    TensionLoad.ControllerClockMs = preload.latest.clockMs;

    const double wallFrom = WallSeconds();
    const double cpuFrom = ProcessCpuSeconds();
    {
        TensionPollScope scope;
        // As far as the travel allows: the clock ends the run long before.
        run.result = Move(int32_t(Motor.TravelLimit), ServoSpeed(), 0, 0, "BREAKING FIBER");
    }
    run.wallSeconds = WallSeconds() - wallFrom;
    run.cpuSeconds = ProcessCpuSeconds() - cpuFrom;
    CaptureStop();
    svoStop();
    run.simulatedSeconds = double(TensionLoad.ControllerClockMs - view.startMs) / 1000;
    run.stressTo = Load2Stress(TensionLoad.CurrentLoad);
    run.servoSteps = Servo.StepCount;
    run.servoInterval = Servo.Interval;
    for (const QString& failure : services.dialogs.failures)
        std::printf("    %s\n", qPrintable(failure));
    Motion.View = nullptr;
    RabbitStuff::ClosePort();
    return run;
}

void PrintVirtualRun(const char* name, const VirtualRun& run, double seconds, double goalSeconds) {
    std::printf("  %s: %.0f s on the controller's clock in %.2f s of wall time (%.2f s CPU), %s\n",
                name, run.simulatedSeconds, run.wallSeconds, run.cpuSeconds,
                ResultName(run.result));
    std::printf(
        "    servo interval %.2f s, servo steps %ld, stress %.2f -> %.2f MPa (%.5f MPa/s on "
        "average)\n",
        run.servoInterval, run.servoSteps, run.stressFrom, run.stressTo,
        (run.stressTo - run.stressFrom) / run.simulatedSeconds);
    // Only a run the clock ended, having lived through its time, counts.
    const bool whole = run.result == MoveResult::StoppedByUser && run.simulatedSeconds >= seconds;
    std::printf(
        "    goal <= %.0f s of wall time:          %s (%.2f s, %.0f simulated s per wall s)\n",
        goalSeconds, Verdict(whole && run.wallSeconds <= goalSeconds), run.wallSeconds,
        run.simulatedSeconds / run.wallSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    long steps = 200000;
    double pollSeconds = 10;
    bool day = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--day") == 0)
            day = true;
        else if (std::strcmp(argv[i], "--steps") == 0 && i + 1 < argc)
            steps = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--poll-seconds") == 0 && i + 1 < argc)
            pollSeconds = std::atof(argv[++i]);
    }
    // The goals hold for an unloaded machine; the figures say how loaded it was.
    if (std::FILE* loadavg = std::fopen("/proc/loadavg", "r")) {
        double oneMinute = 0;
        if (std::fscanf(loadavg, "%lf", &oneMinute) == 1)
            std::printf("load average over the last minute: %.2f\n\n", oneMinute);
        std::fclose(loadavg);
    }
    BenchServoCheck(steps);
    if (const int failed = BenchPollInterval(pollSeconds))
        return failed;
    constexpr double kRate = 0.0006;  // MPa/s: a break would take months
    std::printf("\nservo run at %g MPa/s on virtual time, the in-process controller:\n", kRate);
    PrintVirtualRun("one hour", ServoRunOnVirtualTime(kRate, 3600), 3600, 20);
    if (day)
        PrintVirtualRun("one day", ServoRunOnVirtualTime(kRate, 86400), 86400, 300);
    else
        std::printf("  one day: run with --day\n");
    return 0;
}

// How closely the direct drive keeps its step schedule: a real move through
// the move request, with the moving window shown (offscreen) and its 20 Hz
// refresh and event processing, against a bare loop that only spins on the
// steady clock to the same absolute schedule. The printer port is a stand-in
// that time-stamps every write raising the step line.
//
// Usage: bench_pacing [--load] [steps] [rate]   (default 60000 steps at 6000 steps/s)
// --load starts a process of its own that keeps one core busy for the whole
// run (the move and the bare loop alike), as a lab PC rarely is idle.

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <new>
#include <vector>

#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "program/ProgramGlobals.h"
#include "startup/ProgramState.h"
#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/Drive.h"
#include "hw/Motor.h"
#include "hw/direct/ParallelPort.h"
#include "seams/PortIo.h"
#include "motion/Motion.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "platform/QtEventPump.h"
#include "platform/SteadyClock.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDoubles.h"
#include "ui/frmMoving.h"

#include "AllocationCount.h"

namespace {

constexpr uint32_t kBase = 0x378;

// A printer port whose control register time-stamps each rise of the step line.
class StampingPort : public PortIo {
public:
    StampingPort(Clock& clock, size_t steps) : clock_(clock) { stamps.reserve(steps + 16); }
    int32_t Open(const QString&) override { return 1; }
    int GetActiveHW() override { return 1; }
    void SetHardAccess(bool) override {}
    int GetLPTNumPorts() override { return 1; }
    void SetLPTNumber(int) override {}
    uint32_t GetLPTBasePort() override { return kBase; }
    void ReleaseLPT(int) override {}
    // Quiet lines: limits, Disable and break high, contact open.
    uint8_t GetPortByte(uint32_t address) override { return address == kSpeakerPort ? 0 : 0x78; }
    void SetPortByte(uint32_t address, uint8_t value) override {
        if (address != kBase + 2)
            return;
        if ((value & 0x02) && !(control_ & 0x02) && stamps.size() < stamps.capacity())
            stamps.push_back(clock_.Now());
        control_ = value;
    }
    int32_t Close() override { return 0; }
    std::vector<int64_t> stamps;

private:
    Clock& clock_;
    uint8_t control_ = 0;
};

// Counts the allocations made between the screen's turns: from the end of
// one event pump to the next position shown.
class CountingPump : public QtEventPump {
public:
    void ProcessEvents() override {
        QtEventPump::ProcessEvents();
        resumedAt = gAllocations.load();
    }
    long resumedAt = 0;
};

class CountingView : public frmMoving {
public:
    explicit CountingView(CountingPump& pump) : pump_(pump) {}
    void ShowPosition(int32_t position) override {
        if (pump_.resumedAt > 0)
            inLoop += gAllocations.load() - pump_.resumedAt;
        frmMoving::ShowPosition(position);
    }
    long inLoop = 0;

private:
    CountingPump& pump_;
};

struct Lateness {
    double p50 = 0, p99 = 0, p999 = 0, max = 0;  // µs
};

Lateness Measure(const std::vector<int64_t>& stamps, int64_t start, double ticksPerStep) {
    std::vector<double> late;
    late.reserve(stamps.size());
    for (size_t i = 0; i < stamps.size(); ++i) {
        const double due = double(start) + double(i + 1) * ticksPerStep;
        late.push_back((double(stamps[i]) - due) / 1000.0);
    }
    std::sort(late.begin(), late.end());
    auto at = [&](double q) { return late[std::min(late.size() - 1, size_t(q * late.size()))]; };
    return {at(0.5), at(0.99), at(0.999), late.back()};
}

double RateErrorPercent(const std::vector<int64_t>& stamps, double rate) {
    if (stamps.size() < 2)
        return 100;
    const double seconds = double(stamps.back() - stamps.front()) / 1e9;
    const double actual = double(stamps.size() - 1) / seconds;
    return (actual - rate) / rate * 100;
}

// The same schedule with nothing but clock reads.
std::vector<int64_t> BareLoop(SteadyClock& clock, int steps, double ticksPerStep, int64_t& start) {
    std::vector<int64_t> stamps;
    stamps.reserve(size_t(steps));
    start = clock.Now();
    for (int i = 1; i <= steps; ++i) {
        const int64_t due = start + int64_t(std::llround(double(i) * ticksPerStep));
        int64_t now = clock.Now();
        while (now < due) now = clock.Now();
        stamps.push_back(now);
    }
    return stamps;
}

// A child process that spins until it is stopped (or the benchmark ends).
pid_t StartSpinner() {
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        volatile unsigned long spins = 0;
        for (;;) spins = spins + 1;
    }
    return pid;
}

void StopSpinner(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

void Print(const char* name, const Lateness& l) {
    std::printf("%-12s lateness µs: p50 %8.2f  p99 %8.2f  p99.9 %8.2f  max %9.2f\n", name, l.p50,
                l.p99, l.p999, l.max);
}

}  // namespace

int main(int argc, char** argv) {
    const bool load = argc > 1 && std::strcmp(argv[1], "--load") == 0;
    if (load) {
        --argc;
        ++argv;
    }
    // Started before anything else, so that the child holds nothing of Qt's.
    const pid_t spinner = load ? StartSpinner() : 0;
    if (load && spinner < 0) {
        std::perror("fork");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int steps = argc > 1 ? std::atoi(argv[1]) : 60000;
    const double rate = argc > 2 ? std::atof(argv[2]) : 6000;

    ScriptedDialogs dialogs;
    SteadyClock clock;
    CountingPump pump;
    MemorySettings settings;
    RecordingSound sound;
    TestProcessControl process;
    StampingPort port(clock, size_t(steps));
    Services& s = Svc();
    s.dialogs = &dialogs;
    s.clock = &clock;
    s.pump = &pump;
    s.settings = &settings;
    s.sound = &sound;
    s.process = &process;
    s.portIo = &port;
    ResetProgramState();
    SetProgramType(ProgramKind::BivaneDirect);
    LoadParameters();
    ApTimer::Initialise();
    settings.values["BIVANE Direct/DirectMaxStepRate"] = QString::number(int(rate));
    Param.Noisy = false;
    ParallelPort::OpenPortDriver();
    ParallelPort::DiscoverPrinterPorts();
    ParallelPort::UsePort(1);
    ConnectDrive();
    TheDrive().InitMotorIO(true, false);
    Param.MaxStepRate = int32_t(rate);

    CountingView view(pump);
    Motion.View = &view;
    const long before = gAllocations.load();
    const MoveResult result = Move(steps, rate, 0, 0, "Pacing");
    const long during = gAllocations.load() - before;
    const double ticksPerStep = 1e9 / rate;
    const Lateness move = Measure(port.stamps, ParPort.ScheduleStart, ticksPerStep);
    const double moveError = RateErrorPercent(port.stamps, rate);

    int64_t bareStart = 0;
    const std::vector<int64_t> bare = BareLoop(clock, steps, ticksPerStep, bareStart);
    const Lateness loop = Measure(bare, bareStart, ticksPerStep);
    StopSpinner(spinner);

    std::printf("move of %d steps at %.0f steps/s%s: result %d, %zu steps stamped\n", steps, rate,
                load ? " with one core kept busy" : "", int(result), port.stamps.size());
    Print("move", move);
    Print("bare loop", loop);
    const double p99Ratio = loop.p99 > 0 ? move.p99 / loop.p99 : 0;
    const double p999Ratio = loop.p999 > 0 ? move.p999 / loop.p999 : 0;
    std::printf("mean rate error: move %.4f %%, bare loop %.4f %%\n", moveError,
                RateErrorPercent(bare, rate));
    std::printf(
        "allocations: %ld between the screen's turns, %ld in the whole move "
        "(refreshes and event processing included)\n",
        view.inLoop, during);
    std::printf("pacing: p99 ratio %.2f, p99.9 ratio %.2f, rate error %.4f %%, allocations %ld\n",
                p99Ratio, p999Ratio, moveError, view.inLoop);
    return 0;
}

// The servo's pull to break on the simulated tension tester, through the
// program's own serial link (once in real time, otherwise on the program's
// clock): the break caught, the servo's log
// shown and its speed commands only once the load is up; the refusals before
// anything moves; and the faults of a running pull, each ending with the
// motor stopped and the move's result handed back.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "ServoTestDoubles.h"
#include "hw/Drive.h"
#include "hw/Motor.h"
#include "loadcell/LoadAdc.h"
#include "mechanics/Fiber.h"
#include "motion/Motion.h"
#include "motion/MovingView.h"
#include "sim/sc/OperatorPanel.h"
#include "sim/sc/InProcessController.h"
#include "support/ScPtyFixture.h"
#include "support/TensileSetUp.h"
#include "tension/CaptureRing.h"
#include "tension/ServoPull.h"

namespace {

// One load reading of the pull as the moving window saw it, with what the
// controller had been sent by then.
struct PullReading {
    double load = 0;
    double maxLoad = 0;
    int32_t clockMs = 0;
    qsizetype speedCommands = 0;
};

class PullView : public MovingView {
public:
    void Open(const QString& title, bool) override { titles << title; }
    void ShowPosition(int32_t) override {}
    void ShowBreakLabel(const QString&) override {}
    void ShowLoad(const QString& text) override {
        if (text.isEmpty())
            return;
        PullReading r{Motion.Load, Motion.MaxLoad, TensionLoad.ControllerClockMs,
                      speedCommands ? speedCommands() : 0};
        readings.push_back(r);
        if (onReading)
            onReading(readings.size(), r);
    }
    void Close() override {}

    QStringList titles;
    std::vector<PullReading> readings;
    std::function<qsizetype()> speedCommands;
    std::function<void(size_t, const PullReading&)> onReading;
};

// The pull through the program's serial link to the controller on a
// pseudo-terminal in real time, or, where a test waits on time-outs, to the
// controller inside the program on the virtual clock.
class ServoPullTest : public ScPtyFixture {
protected:
    virtual bool OnTheProgramsClock() const { return false; }
    void SetUp() override {
        ScPtyFixture::SetUp();
        StartAs(ProgramKind::Kortel);
        const ControllerConfig config = Config(RigMode::Tensile, 5);
        cell = config.rig.cells[0];
        if (OnTheProgramsClock()) {
            RabbitStuff::ClosePort();
            server.reset();
            Svc().clock = &clock;
            ApTimer::Initialise();
            inProcess = std::make_unique<InProcessController>(clock, config, kSimulatorCom);
            Svc().serial = inProcess.get();
        } else {
            ApTimer::Initialise();
            StartSimulator(config);
        }
        Connect();
        RabbitGlobals.Found = true;
        ASSERT_TRUE(DriveCountingFromZero());
        ASSERT_TRUE(CalibrateFromTruth(cell, 16));
        Param.ExptType = 1;
        Param.ExptStressRate = 200;
        Param.Modulus = 72;
        Param.FiberDiameter = 125;
        Param.CoatingEA = 0;
        Param.GaugeLength = 500;
        Param.MicronsPerStep = 1;
        Param.MaxStepRate = 2000;
        Param.ComplianceFactor = 1.3f;
        Param.MinServoLoad = 0.5f;
        Param.MinBreakLoad = 2;
        Param.BreakFactor = 0.5f;
        Param.DebugMode = true;
        InitFiber(false);
        Servo.View = &info;
        Servo.Port = nullptr;
        Motion.View = &view;
        Motion.PollHook = nullptr;
        Motion.BreakMove = false;
        Motion.BreaksExpected = 0;
        view.speedCommands = [this] { return SpeedCommandsSinceStart(); };
        // A weak specimen, mounted taut where the carriage stands: a break
        // within a few seconds at 200 MPa/s.
        Operate("strength 1500");
        Remount();
    }
    void TearDown() override {
        svoStop();
        Servo.View = nullptr;
        Motion.View = nullptr;
        ScPtyFixture::TearDown();
        inProcess.reset();
    }

    template <class F>
    auto Sim(F f) {
        return inProcess ? inProcess->WithModel(f) : server->WithModel(f);
    }
    void Faults(const FaultPlan& plan) {
        if (inProcess)
            inProcess->SetFaults(plan);
        else
            server->SetFaults(plan);
    }
    QByteArray Received() { return inProcess ? inProcess->Received() : server->Received(); }

    void Operate(const char* line) {
        const QByteArray answer =
            Sim([&](ControllerModel& m) { return OperatorCommand(m, QByteArray(line)); });
        ASSERT_TRUE(answer.startsWith("ok")) << line << ": " << answer.toStdString();
    }
    QByteArray SentSinceStart() { return Received().mid(sentBefore); }
    qsizetype SpeedCommandsSinceStart() {
        static const QRegularExpression speed("v[0-9A-F]{8}");
        qsizetype count = 0;
        for (auto it = speed.globalMatch(QString::fromLatin1(SentSinceStart())); it.hasNext();
             it.next())
            ++count;
        return count;
    }
    // The controller is still, as the rig knows it.
    bool MotorStill() {
        return Sim([](ControllerModel& m) { return m.State() != ControllerCodec::State::Moving; });
    }
    // The first reading that saw the load fallen came within one poll (the
    // servo's interval) of the rig's break, and the one before it came before.
    void ExpectBreakCaughtAtTheFirstPollAfterIt() {
        const std::vector<TensileBreak> breaks =
            Sim([](ControllerModel& m) { return m.Rig().TensileBreaks(); });
        ASSERT_EQ(breaks.size(), 1u);
        const auto caught =
            std::find_if(view.readings.begin(), view.readings.end(),
                         [](const PullReading& r) { return LoadDropped(r.load, r.maxLoad); });
        ASSERT_NE(caught, view.readings.end());
        ASSERT_NE(caught, view.readings.begin());
        // The first reading after the break sees the drop. In real time on a
        // busy machine that reading may itself come late, so how late is
        // held to the servo interval on the virtual clock, where it is exact
        // (the rate table), and only loosely here.
        const double lateBy = caught->clockMs / 1000.0 - breaks[0].seconds;
        EXPECT_GE(lateBy, 0);
        EXPECT_LE(lateBy, 3 * Servo.Interval);
        EXPECT_LE(caught[-1].clockMs / 1000.0, breaks[0].seconds);
    }
    // The controller takes a moment to hear a stop that needs no reply.
    bool WaitUntilStill() {
        for (int i = 0; i < 50 && !MotorStill(); ++i) ApTimer::WaitMs(10);
        return MotorStill();
    }
    // A fresh specimen where the carriage stands, and time for the
    // converter's averaging to hold only its samples.
    void Remount() {
        Operate("mount");
        ApTimer::WaitMs(100);
        sentBefore = Received().size();
    }
    size_t BreaksOnRig() {
        return Sim([](ControllerModel& m) { return m.Rig().TensileBreaks().size(); });
    }
    // Nothing that moves the motor was sent since the set-up.
    bool NoMoveSent() {
        static const QRegularExpression move("M[0-9A-F]{8}");
        return !QString::fromLatin1(SentSinceStart()).contains(move);
    }

    std::unique_ptr<InProcessController> inProcess;
    LoadCellTruth cell;
    PullView view;
    RecordingServoInfo info;
    qsizetype sentBefore = 0;
};

// Everything but the one pull in real time runs on the program's clock:
// the refusals and faults wait on the link's time-outs, which there cost no
// wall time.
class ServoPullOnTheClockTest : public ServoPullTest {
protected:
    bool OnTheProgramsClock() const override { return true; }
};

TEST_F(ServoPullTest, APullAtAStressRateEndsInTheBreakCaughtAtTheFirstPollAfterIt) {
    const ServoPullResult result = ServoPullToBreak();
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
    ASSERT_FALSE(result.Refused());
    EXPECT_EQ(result.move, MoveResult::Break);
    EXPECT_EQ(view.titles, QStringList{"BREAKING FIBER"});
    EXPECT_TRUE(MotorStill());

    ExpectBreakCaughtAtTheFirstPollAfterIt();

    // No speed command while every reading so far was below MinServoLoad;
    // the servo stepped once the load was up.
    bool reached = false;
    for (const PullReading& r : view.readings) {
        reached = reached || r.load >= double(Param.MinServoLoad);
        if (!reached) {
            EXPECT_EQ(r.speedCommands, 0) << "at " << r.load << " N";
        }
    }
    EXPECT_GT(SpeedCommandsSinceStart(), 3);
    // The servo's header and log lines reached the information box.
    ASSERT_FALSE(info.shown.empty());
    EXPECT_EQ(info.shown.back().rfind("Kp ", 0), 0u) << info.shown.back();
    EXPECT_NE(info.shown.back().find("\r\nErr "), std::string::npos) << info.shown.back();
    // The break move's settings are put back.
    EXPECT_FALSE(Motion.BreakMove);
    EXPECT_EQ(Motion.PollHook, nullptr);
    EXPECT_EQ(Motion.BreaksExpected, 0);
    EXPECT_FALSE(Servo.Running);
}

TEST_F(ServoPullOnTheClockTest, ARunThatCannotBeServoedIsRefusedBeforeAnythingMoves) {
    struct Case {
        int32_t type;
        float stressRate;
        bool calibrated;
        bool silent;
        const char* heading;
        ServoRefusal refusal;
    };
    const CalibrationRecord calibration = LoadCell.Records[0];
    for (const Case c :
         {Case{1, 6000, true, false, "STRESS RATE TOO FAST", ServoRefusal::TooFast},
          Case{3, 200, true, false, "STATIC TEST NOT AVAILABLE", ServoRefusal::StaticMode},
          Case{1, 0, true, false, "BAD VALUE", ServoRefusal::NoSpeed},
          // Every load would read 0 N: no ramp and no break could be seen.
          Case{1, 200, false, false, "THE LOAD CELL IS NOT CALIBRATED", ServoRefusal::Uncalibrated},
          Case{1, 200, true, true, "NO LOAD READING", ServoRefusal::NoReading}}) {
        Param.ExptType = c.type;
        Param.ExptStressRate = c.stressRate;
        LoadCell.Records[0] = calibration;
        if (!c.calibrated)
            loadADC::InitCalibrationRecord(LoadCell.Records[0], 0);
        FaultPlan faults;
        faults.silentReplies = c.silent ? -1 : 0;
        Faults(faults);
        dialogs.Expect(c.heading);
        const ServoPullResult result = ServoPullToBreak();
        EXPECT_EQ(result.refusal, c.refusal) << c.heading;
        EXPECT_EQ(dialogs.Last().title, c.heading);
        EXPECT_TRUE(NoMoveSent()) << c.heading;
        EXPECT_EQ(SpeedCommandsSinceStart(), 0) << c.heading;
        EXPECT_TRUE(view.titles.isEmpty()) << c.heading;
        EXPECT_FALSE(Servo.Running);
    }
}

// A servo that never gets to act still leaves the break to be caught.
TEST_F(ServoPullOnTheClockTest, WithMinServoLoadAboveTheBreakLoadTheServoNeverStepsAndTheBreakIsCaught) {
    Param.MinServoLoad = 50;
    const ServoPullResult result = ServoPullToBreak();
    ASSERT_FALSE(result.Refused());
    EXPECT_EQ(result.move, MoveResult::Break);
    ExpectBreakCaughtAtTheFirstPollAfterIt();
    EXPECT_EQ(SpeedCommandsSinceStart(), 0);
    EXPECT_TRUE(MotorStill());
}

// What happens at the apparatus or on the line in the middle of the ramp:
// before the load reaches MinServoLoad or once the servo steps.
struct MidRampFault {
    const char* name;
    double atLoad;  // N: the first reading at or above it brings the fault
    std::function<void()> fault;
    MoveResult result;
    const char* box;  // the move's own box or question (answered Yes), or nothing
};

TEST_F(ServoPullOnTheClockTest, AFaultMidRampEndsThePullWithTheMotorStoppedAndTheResultHandedBack) {
    // Every reply from now on garbled, cut short or never sent.
    const auto faults = [this](int FaultPlan::*kind) {
        return [this, kind] {
            FaultPlan plan;
            plan.*kind = -1;
            Faults(plan);
        };
    };
    const auto operate = [this](const char* line) { return [this, line] { Operate(line); }; };
    const MidRampFault cases[] = {
        {"garbled", 2, faults(&FaultPlan::garbledReplies), MoveResult::NoReply, nullptr},
        {"cut short", 2, faults(&FaultPlan::shortReplies), MoveResult::NoReply, nullptr},
        {"silent", 2, faults(&FaultPlan::silentReplies), MoveResult::NoReply, nullptr},
        {"local control", 2, operate("local on"), MoveResult::LocalControl,
         "DRIVE UNDER LOCAL CONTROL"},
        {"pause", 2, operate("pause"), MoveResult::StoppedByUser, "Do you want to end the move?"},
        {"stop below MinServoLoad", 0, StopRequest, MoveResult::StoppedByUser, nullptr},
        {"stop while servoing", 2, StopRequest, MoveResult::StoppedByUser, nullptr},
    };
    // A strong specimen: no break within the time a silent line takes to
    // be given up.
    Operate("strength 5000");
    Remount();
    for (const MidRampFault& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t breaksBefore = BreaksOnRig();
        bool done = false;
        view.onReading = [&](size_t, const PullReading& r) {
            if (!done && r.load >= c.atLoad) {
                done = true;
                c.fault();
            }
        };
        if (c.box)
            dialogs.Expect(c.box, Mb::Yes);
        const ServoPullResult result = ServoPullToBreak();
        EXPECT_TRUE(done);
        EXPECT_FALSE(result.Refused());
        EXPECT_EQ(result.move, c.result);
        EXPECT_TRUE(dialogs.AllAnswered()) << dialogs.Transcript().toStdString();
        EXPECT_TRUE(WaitUntilStill());
        EXPECT_EQ(BreaksOnRig(), breaksBefore);
        EXPECT_FALSE(Motion.BreakMove);
        EXPECT_EQ(Motion.PollHook, nullptr);
        EXPECT_FALSE(Servo.Running);
        if (c.atLoad < double(Param.MinServoLoad)) {
            EXPECT_EQ(SpeedCommandsSinceStart(), 0);
        }

        // The next pull starts afresh: a fresh specimen where the carriage stands.
        Faults({});
        Operate("local off");
        Remount();
        dialogs.Clear();
        dialogs.shown.clear();
        view = PullView{};
        view.speedCommands = [this] { return SpeedCommandsSinceStart(); };
    }
}

TEST(NominalServoSpeed, FollowsTheExperimentTypeAndGivesNoneToAStaticTest) {
    Param.MicronsPerStep = 0.5;
    Param.ExptSpeed = 100;
    Param.ExptStressRate = 72;
    Param.ExptStrainRate = 6;
    Param.Modulus = 72;
    Param.GaugeLength = 200;
    struct Case {
        int32_t type;
        double steps;
    };
    // 72 MPa/s on 72 GPa is 0.1 %/s, 200 µm/s on 200 mm; 6 %/min is 0.1 %/s.
    for (const Case c : {Case{0, 200}, Case{1, 400}, Case{2, 400}, Case{3, 0}}) {
        Param.ExptType = c.type;
        EXPECT_NEAR(NominalServoSpeed(), c.steps, 1e-9) << "type " << c.type;
    }
}

}  // namespace

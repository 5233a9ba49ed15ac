/*
 * Drives the simulated direct-drive bend rig through the program's own port driver and motor
 * routines, on a virtual clock that moves only when a test advances it. The fixture's Connect
 * builds a SimulatedPortIo, points the services at it and brings up the port and motor outputs;
 * Rig() and Move need that done first. Move copies the move loop, polling the inputs before every
 * step and collecting break positions, while BreakFibersAtSpeed skips the program and writes the
 * control byte itself. Tests check direction wiring, limits, contact, fiber loading and breaking,
 * the program's stress against the rig's, seeding and the truth file.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/Motor.h"
#include "hw/direct/ParallelPort.h"
#include "mechanics/Fiber.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "sim/SimulatedPortIo.h"
#include "support/ProgramFixture.h"
#include "support/WeibullFit.h"

namespace {

using namespace ParallelPort;


// result stays ResultNone when the move reaches its target; breakPositions holds the program's
// MotorPosition at each break seen, in the order seen.
struct MoveOutcome {
    MoveResult result = ResultNone;
    std::vector<int32_t> breakPositions;
};

// The program's side: the port driver opened, LPT1 chosen, outputs set up;
// moves made the way the move loop makes them.
class BendRigTest : public ProgramFixture {
protected:
    // Noisy is off unless a test turns it on, as the click-counting test does.
    void SetUp() override {
        ProgramFixture::SetUp();
        ApTimer::Initialise();
        Param.MaxStepRate = 6000;
        Param.Noisy = false;
    }

    // May be called again within a test, as the per-case loops do: the old port is replaced, and
    // portIo must name the new one before OpenPortDriver opens it. An ASSERT failing here returns
    // from Connect only, not from the test.
    void Connect(BendRigConfig config = {}) {
        port = std::make_unique<SimulatedPortIo>(clock, std::move(config));
        Svc().portIo = port.get();
        ASSERT_TRUE(OpenPortDriver());
        DiscoverPrinterPorts();
        ASSERT_EQ(ParPort.NumLPTPorts, 1);
        Param.LPTnum = 1;
        SetPortAddresses();
        InitMotorIO(true);
    }
    // Dereferences port, so it is valid only after Connect.
    BendRig& Rig() { return port->Rig(); }

    // Steps towards `target` at `rate`, reading the inputs before every step;
    // breaks go on until `breaksExpected` have been counted.
    MoveOutcome Move(int32_t target, double rate, uint8_t stopMask, int breaksExpected = 1) {
        MoveOutcome outcome;
        // The sign of the program's count only; which way the carriage truly goes also depends on
        // ReverseSense and the rig's wiring.
        const int32_t step = target > Motor.MotorPosition ? 1 : -1;
        PrepareMove(Motor.MotorPosition, target, rate, stopMask);
        StartStepSchedule(rate);
        // A move to the current position returns at once with ResultNone.
        while (Motor.MotorPosition != target) {
            ScheduleNextStep();
            while (!StepIsDue()) {
                const MoveResult result = ClassifyInputs(ReadInputs().value());
                // Each break classification appends the current position; until breaksExpected
                // have been counted the loop keeps polling instead of stopping, so closely spaced
                // breaks are all recorded.
                if (result == ResultBreak) {
                    outcome.breakPositions.push_back(Motor.MotorPosition);
                    if (int(outcome.breakPositions.size()) < breaksExpected)
                        continue;
                }
                if (result != ResultNone) {
                    outcome.result = result;
                    // Outputs go idle on an early stop as well as at the target.
                    WriteIdle();
                    return outcome;
                }
                // The virtual clock does not move on its own, so idling until ParPort.StepDue is
                // what lets StepIsDue become true.
                clock.IdleUntil(ParPort.StepDue);
            }
            EmitStep();
            // Counted only once the pulse has been emitted, so a stop found while waiting leaves
            // the position at the last step made.
            Motor.MotorPosition += step;
        }
        WriteIdle();
        return outcome;
    }

    // Runs to faceplate contact and calls it position 0.
    void Zero() {
        // 200000 steps is only a bound; the assertion requires contact to stop it. Setting
        // MotorPosition to 0 there makes later targets steps from contact, so true positions map
        // to program ones by subtracting contactPosition.
        ASSERT_EQ(Move(-200000, 5000, StopWatchDisable).result, ResultContact);
        Motor.MotorPosition = 0;
    }

    // Svc().portIo keeps a raw pointer to this port, so it must outlive every program call that
    // reads or writes the port.
    std::unique_ptr<SimulatedPortIo> port;
};

// The true move equals the commanded one when program and rig sense agree and is its negative when
// they differ: with programSense false and rigSense true, a move of -300 goes +300.
TEST_F(BendRigTest, TruePositionFollowsStepsAndTheDirectionWiring) {
    struct Case {
        bool programSense;
        bool rigSense;
        int32_t move;
        int32_t trueMove;
    } cases[] = {
        {false, false, -300, -300}, {false, false, 250, 250}, {true, true, -300, -300},
        {true, true, 250, 250},     {false, true, -300, 300},  // a drive wired the other way runs
                                                               // backwards
    };
    for (const Case& c : cases) {
        BendRigConfig config;
        config.reverseSense = c.rigSense;
        Connect(config);
        Param.ReverseSense = c.programSense;
        // Measured from the start because each Connect builds a rig at config.startPosition.
        const int32_t start = Rig().TruePosition();
        EXPECT_EQ(Move(c.move, 4000, 0).result, ResultNone);
        EXPECT_EQ(Rig().TruePosition() - start, c.trueMove)
            << c.programSense << " " << c.rigSense << " " << c.move;
    }
}

TEST_F(BendRigTest, ClosingStopsAtTheHiddenContactPositionClickingEveryStep) {
    Connect();
    Param.Noisy = true;
    const int32_t start = Rig().TruePosition();
    EXPECT_EQ(Move(-200000, 5000, StopWatchDisable).result, ResultContact);
    EXPECT_EQ(Rig().TruePosition(), Rig().Config().contactPosition);
    EXPECT_EQ(Motor.MotorPosition, Rig().TruePosition() - start);
    EXPECT_EQ(Rig().Separation(), 0);
    // With Noisy on each step clicks once; closing from the start to contact takes -MotorPosition
    // steps.
    EXPECT_EQ(port->SpeakerClicks(), -Motor.MotorPosition);
}

TEST_F(BendRigTest, HardLimitsStopMovesInBothSenses) {
    for (bool sense : {false, true}) {
        BendRigConfig config;
        config.reverseSense = sense;
        Connect(config);
        Param.ReverseSense = sense;
        // Contact detection off: closing goes on to the closed limit.
        Rig().SetDisable(true);
        EXPECT_EQ(Move(-200000, 5000, StopWatchDisable).result, ResultHardLimit) << sense;
        EXPECT_EQ(Rig().TruePosition(), config.contactPosition - config.closedLimitPastContact);
        EXPECT_EQ(Move(Motor.MotorPosition + 200000, 5000, 0).result, ResultHardLimit) << sense;
        EXPECT_EQ(Rig().TruePosition(), config.contactPosition + config.openLimitFromContact);
    }
}

TEST_F(BendRigTest, InputLinesOfTheSwitchesAndFaults) {
    Connect();
    EXPECT_EQ(port->GetPortByte(SimulatedPortIo::kStatus), 0x78);  // quiet: all active-low lines high
    Rig().SetDisable(true);
    EXPECT_EQ(port->GetPortByte(SimulatedPortIo::kStatus), 0x70);
    Rig().SetDisable(false);
    Rig().SetLocalControl(true);  // both limit lines low together
    EXPECT_EQ(port->GetPortByte(SimulatedPortIo::kStatus), 0x48);
    Rig().SetLocalControl(false);
    Rig().SetLimitFault(RigLimit::Open, LimitFault::StuckActive);
    EXPECT_EQ(port->GetPortByte(SimulatedPortIo::kStatus), 0x58);
    // The stuck open limit is seen before the first step, so MotorPosition stays 0.
    EXPECT_EQ(Move(100, 1000, 0).result, ResultHardLimit);
    EXPECT_EQ(Motor.MotorPosition, 0);
}

TEST_F(BendRigTest, LocalControlIgnoresStepsAndIsNotSafe) {
    Connect();
    Rig().SetLocalControl(true);
    const int32_t start = Rig().TruePosition();
    // Writing 0x0A then 0x08 is a step pulse; under local control the carriage ignores it.
    port->SetPortByte(SimulatedPortIo::kControl, 0x0A);
    port->SetPortByte(SimulatedPortIo::kControl, 0x08);
    EXPECT_EQ(Rig().TruePosition(), start);
    // Local control holds both limit lines low, so the move loop stops at once with
    // ResultHardLimit.
    EXPECT_EQ(Move(-10, 1000, 0).result, ResultHardLimit);
}

TEST_F(BendRigTest, DisabledContactDetectionHidesTheContact) {
    Connect();
    Zero();
    Rig().SetDisable(true);
    // After Zero the faceplates touch; a nonzero LineContact bit means contact made, and disabling
    // detection makes it read as open.
    EXPECT_EQ(port->GetPortByte(SimulatedPortIo::kStatus) & LineContact, 0);
    Rig().SetDisable(false);
    EXPECT_NE(port->GetPortByte(SimulatedPortIo::kStatus) & LineContact, 0);
}

TEST_F(BendRigTest, StuckClosedLimitLetsTheMotorStallAtTheEndStop) {
    BendRigConfig config;
    Connect(config);
    Rig().SetDisable(true);
    Rig().SetLimitFault(RigLimit::Closed, LimitFault::StuckInactive);
    // A target 1000 steps past contact: with contact hidden and the closed limit stuck inactive,
    // the program counts out every step and sees ResultNone while the carriage stalls at the end
    // stop.
    const int32_t target = config.contactPosition - config.startPosition - 1000;
    EXPECT_EQ(Move(target, 5000, 0).result, ResultNone);
    EXPECT_EQ(Rig().TruePosition(),
              config.contactPosition - config.closedLimitPastContact - config.endStopOvertravel);
}

TEST_F(BendRigTest, BouncingContactOpensAgainUntilTheFaceplatesSettle) {
    BendRigConfig config;
    Connect(config);
    // One bounce: contact is made, reads open 0.2 s later, and a slow second close meets it again
    // bounceSettleSteps further on, where it stays.
    Rig().RequestContactBounce(1);
    EXPECT_EQ(Move(-200000, 5000, StopWatchDisable).result, ResultContact);
    EXPECT_NE(port->GetPortByte(SimulatedPortIo::kStatus) & LineContact, 0);
    clock.AdvanceSeconds(0.2);
    EXPECT_EQ(port->GetPortByte(SimulatedPortIo::kStatus) & LineContact, 0);  // bounced open
    EXPECT_EQ(Move(-200000, 100, StopWatchDisable).result, ResultContact);
    EXPECT_EQ(Rig().TruePosition(), config.contactPosition - config.bounceSettleSteps);
    clock.AdvanceSeconds(0.2);
    EXPECT_NE(port->GetPortByte(SimulatedPortIo::kStatus) & LineContact, 0);  // stays made
}

TEST_F(BendRigTest, OpeningToTheLoadingGapLoadsFibersThatBreakOneByOne) {
    BendRigConfig config;
    // Reads Param.TestingCount when fibers are loaded, so setting it after Zero still takes
    // effect.
    config.fibersPerLoad = [] { return int(Param.TestingCount); };
    Connect(config);
    Zero();
    Param.TestingCount = 3;
    EXPECT_EQ(Move(10000, 5000, 0).result, ResultNone);
    ASSERT_EQ(Rig().Fibers().Count(), 3);
    EXPECT_EQ(Rig().Fibers().Intact(), 3);

    // Asks for all three breaks in one close.
    const MoveOutcome outcome = Move(-200000, 1000, StopOnBreak, 3);
    EXPECT_EQ(outcome.result, ResultBreak);
    const std::vector<RigBreak>& breaks = Rig().Breaks();
    ASSERT_EQ(breaks.size(), 3u);
    ASSERT_EQ(outcome.breakPositions.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // The program sees each break a step or so after it happened; breaks
        // that come close together are seen one pulse after the other.
        const int32_t truePosition = breaks[i].truePosition - config.contactPosition;
        EXPECT_LE(outcome.breakPositions[i], truePosition) << i;
        EXPECT_GE(outcome.breakPositions[i], truePosition - 3) << i;
        EXPECT_GT(breaks[i].stress, 3000) << i;
        EXPECT_LT(breaks[i].stress, breaks[i].inertStrength) << i;
    }
    // Closing further does not reload; opening to the loading gap again does.
    EXPECT_EQ(Rig().Fibers().Intact(), 0);
    // 6000 steps from contact reaches the loading gap again and loads a fresh set.
    EXPECT_EQ(Move(6000, 5000, 0).result, ResultNone);
    EXPECT_EQ(Rig().Fibers().Intact(), 3);
}

TEST_F(BendRigTest, HeldGapBreaksAfterItsLifetime) {
    BendRigConfig config;
    config.fibersPerLoad = [] { return 0; };
    Connect(config);
    Zero();
    // 4500 steps stays short of the loading gap, so only the fiber inserted with inert strength
    // 12000 is in the rig.
    EXPECT_EQ(Move(4500, 5000, 0).result, ResultNone);  // short of the loading gap
    Rig().InsertFiber(12000);
    // Close until the fiber carries 3.5 GPa.
    while (Rig().Stress() < 3500)
        ASSERT_EQ(Move(Motor.MotorPosition - 1, 1000, StopOnBreak).result, ResultNone);
    const SilicaFiber& silica = config.fiber;
    const double stress = Rig().Stress();
    // Remaining life fraction of fiber 0, times the fatigue time constant, times (12000 / stress)
    // raised to the fatigue exponent.
    const double lifetime = (1 - Rig().Fibers().Damage(0)) * silica.FatigueTimeConstant() *
                            std::pow(12000 / stress, silica.fatigueExponent);
    ASSERT_GT(lifetime, 60);

    // Hold the gap and watch the break line, 10 ms at a time.
    const double start = double(clock.Peek()) / 1e9;
    // Start equal to target with rate 0 prepares a watch on the break line with no motion.
    PrepareMove(Motor.MotorPosition, Motor.MotorPosition, 0, StopOnBreak);
    MoveResult result = ResultNone;
    // Bounded at ten lifetimes so a break that never comes ends the loop.
    while (result == ResultNone && double(clock.Peek()) / 1e9 - start < 10 * lifetime) {
        clock.AdvanceSeconds(0.01);
        result = ClassifyInputs(ReadInputs().value());
    }
    EXPECT_EQ(result, ResultBreak);
    const double held = double(clock.Peek()) / 1e9 - start;
    // Polling every 10 ms sees the break within one poll of the lifetime; the rig's own timestamp
    // is checked to 1e-5 s.
    EXPECT_NEAR(held, lifetime, 0.011);
    ASSERT_EQ(Rig().Breaks().size(), 1u);
    EXPECT_NEAR(double(Rig().Breaks()[0].ticks) / 1e9 - start, lifetime, 1e-5);
}

TEST_F(BendRigTest, ProgramWithDefaultSettingsComputesTheTrueStress) {
    InitFiber(true);
    // With nothing stored the program works with its defaults, here a 90-degree groove, which must
    // give the rig's stresses.
    LoadParameters();  // nothing stored: every parameter at its default
    ASSERT_EQ(Param.GrooveAngle, 90);
    BendRigConfig config;
    config.fibersPerLoad = [] { return 1; };
    Connect(config);
    Zero();
    for (int32_t gap : {600, 900, 1500, 2500, 4000}) {
        ASSERT_EQ(Move(gap, 5000, 0).result, ResultNone);
        const double truth = Rig().Stress();
        // Both conversions, from steps and from microns, must match the rig within 0.1 % at each
        // gap.
        EXPECT_NEAR(Steps2Stress(Motor.MotorPosition) / truth, 1, 1e-3) << gap;
        EXPECT_NEAR(Gap2Stress(Motor.MotorPosition * Param.MicronsPerStep) / truth, 1, 1e-3) << gap;
    }
    // A break: the stress the program gives its true position is the true one.
    ASSERT_EQ(Move(6000, 5000, 0).result, ResultNone);
    ASSERT_EQ(Move(-200000, 1000, StopOnBreak).result, ResultBreak);
    ASSERT_EQ(Rig().Breaks().size(), 1u);
    const RigBreak& b = Rig().Breaks()[0];
    EXPECT_EQ(b.load, 1);
    EXPECT_EQ(b.fiber, 1);
    EXPECT_NEAR(Steps2Stress(b.truePosition - config.contactPosition) / b.stress, 1, 1e-3);
    // ticks are nanoseconds on the virtual clock, and seconds is the same instant.
    EXPECT_DOUBLE_EQ(b.seconds, double(b.ticks) / 1e9);
}

// Runs the rig's motor directly: opens to the loading gap (fresh fibers),
// then closes at `stepsPerSecond` until every fiber has broken; `runs` times.
// Counts the break pulses seen with one reading of the status per step.
struct BreakRun {
    std::vector<RigBreak> breaks;
    // Counts inactive-to-active transitions of the break line, one status read per step, so a line
    // held active across steps counts once.
    int pulses = 0;
};

BreakRun BreakFibersAtSpeed(VirtualClock& clock, BendRigConfig config, double stepsPerSecond,
                            int runs) {
    SimulatedPortIo port(clock, config);
    port.Open("HW32Device1");
    BendRig& rig = port.Rig();
    BreakRun run;
    bool lineWasActive = false;
    const auto step = [&](bool close) {
        // Bit 0x08 sets the closing direction; writing 0x02 set then clear makes one step.
        const uint8_t direction = close ? 0x08 : 0x00;  // a normally wired drive
        // Time passes before each step, so steps come at exactly stepsPerSecond.
        clock.AdvanceSeconds(1 / stepsPerSecond);
        port.SetPortByte(SimulatedPortIo::kControl, direction | 0x02);
        port.SetPortByte(SimulatedPortIo::kControl, direction);
        // The break line is active low on status bit 0x40.
        const bool active = (port.GetPortByte(SimulatedPortIo::kStatus) & 0x40) == 0;
        if (active && !lineWasActive)
            ++run.pulses;
        lineWasActive = active;
    };
    while (rig.Separation() >= config.loadingGap) step(true);
    for (int r = 0; r < runs; ++r) {
        while (rig.Separation() < config.loadingGap) step(false);
        while (rig.Fibers().Intact() > 0) step(true);
    }
    // Extra opening steps let break pulses still pending reach the status line.
    for (int i = 0; i < 100; ++i) step(false);  // lets the last pulses out
    run.breaks = rig.Breaks();
    return run;
}

TEST_F(BendRigTest, BreakingStressesAtOneSpeedFollowTheWeibullParameters) {
    struct Case {
        bool stressCorrosion;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        BendRigConfig config;
        config.seed = 2024;
        config.fiber.stressCorrosion = c.stressCorrosion;
        config.fibersPerLoad = [] { return 10; };
        const double speed = 1000;  // steps/s = µm/s
        const BreakRun run = BreakFibersAtSpeed(clock, config, speed, 40);
        // 40 runs of 10 fibers give 400 breaks, each counted as one pulse.
        ASSERT_EQ(run.breaks.size(), 400u);
        EXPECT_EQ(run.pulses, 400);

        std::vector<double> stresses;
        for (const RigBreak& b : run.breaks) stresses.push_back(b.stress);
        const WeibullEstimate fit = FitWeibull(stresses);

        const SilicaFiber& f = config.fiber;
        const double m = f.weibullModulus, n = f.fatigueExponent;
        double modulus = m, scale = f.weibullScaleMPa;
        if (c.stressCorrosion) {
            // Closing at speed v the damage integral is about
            // σ^(n-1) k E0 / ((n-1) v τ S^n) with k = 1.198 d: the breaking
            // stress goes as S^(n/(n-1)), its modulus is m (n-1)/n.
            const double k = 1.198 * f.fiberDiameter, e0 = f.modulusGPa * 1000;
            // With stress corrosion the fitted modulus becomes m (n-1)/n; with n = 20 that is 0.95
            // m.
            modulus = m * (n - 1) / n;
            scale = std::pow((n - 1) * speed * f.FatigueTimeConstant() *
                                 std::pow(f.weibullScaleMPa, n) / (k * e0),
                             1 / (n - 1));
        }
        // Within 3.5 standard errors of the fit.
        EXPECT_NEAR(fit.modulus, modulus, 3.5 * fit.modulusError) << c.stressCorrosion;
        EXPECT_NEAR(fit.scale, scale, 3.5 * fit.scaleError) << c.stressCorrosion;
        if (c.stressCorrosion) {
            // About 6 % strain at 1 mm/s, as on real fiber.
            const double strain = BendStrain(f, run.breaks[0].separation);
            EXPECT_GT(strain, 5);
            EXPECT_LT(strain, 7.5);
        }
    }
}

TEST_F(BendRigTest, SameSeedSameFibers) {
    const auto breaks = [&](uint64_t seed) {
        BendRigConfig config;
        config.seed = seed;
        config.fibersPerLoad = [] { return 4; };
        std::vector<int32_t> positions;
        // Four fibers over three runs: 12 break positions.
        for (const RigBreak& b : BreakFibersAtSpeed(clock, config, 2000, 3).breaks)
            positions.push_back(b.truePosition);
        return positions;
    };
    const std::vector<int32_t> first = breaks(11);
    EXPECT_EQ(first.size(), 12u);
    EXPECT_EQ(breaks(11), first);
    EXPECT_NE(breaks(12), first);

    EXPECT_EQ(BendRigSeed(" 123 "), 123u);
    // Surrounding spaces are ignored; an empty setting draws a fresh seed each call, so two calls
    // differ.
    EXPECT_NE(BendRigSeed(""), BendRigSeed(""));  // no setting: a fresh seed each run
}

}  // namespace

namespace {

// The lines of a text file, without their CR LF ends.
QStringList FileLines(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives one sentinel line, which fails the callers' size checks.
    if (!file.open(QIODevice::ReadOnly))
        return {"(cannot open)"};
    QStringList lines = QString::fromLatin1(file.readAll()).split("\r\n");
    // The closing CR LF leaves an empty last element, dropped here.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

TEST_F(BendRigTest, TruthFileHoldsEveryBreakUnderOneHeader) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString header = BreakTruthFile::HeaderLine();
    struct Case {
        const char* name;
        QByteArray before;  // null: no file
        QStringList kept;   // lines expected ahead of the breaks
    } cases[] = {
        {"new", QByteArray(), {header}},
        {"empty", QByteArray(""), {header}},
        {"earlier run",
         (header + "\r\n1,1,1.0,2.0,3.0,4,5.0\r\n").toLatin1(),
         {header, "1,1,1.0,2.0,3.0,4,5.0"}},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString(c.name) + ".csv");
        // Only non-null contents are written, so the "new" case starts with no file.
        if (!c.before.isNull()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.before);
        }
        BendRigConfig config;
        config.truthFile = path;
        config.fibersPerLoad = [] { return 3; };
        // Two runs of three fibers: six breaks, written after the header and any earlier lines.
        const BreakRun run = BreakFibersAtSpeed(clock, config, 2000, 2);
        ASSERT_EQ(run.breaks.size(), 6u) << c.name;

        const QStringList lines = FileLines(path);
        ASSERT_EQ(lines.size(), c.kept.size() + 6) << c.name;
        EXPECT_EQ(lines.mid(0, c.kept.size()), c.kept) << c.name;
        EXPECT_EQ(header.split(',').size(), 7);
        for (int i = 0; i < 6; ++i) {
            const RigBreak& b = run.breaks[i];
            const QStringList fields = lines[c.kept.size() + i].split(',');
            ASSERT_EQ(fields.size(), 7) << c.name << i;
            // Fields in order: load, fiber, inert strength, separation, stress, true position,
            // seconds.
            EXPECT_EQ(fields[0].toInt(), b.load) << c.name << i;
            EXPECT_EQ(fields[1].toInt(), b.fiber) << c.name << i;
            EXPECT_NEAR(fields[2].toDouble(), b.inertStrength, 1e-3) << c.name << i;
            EXPECT_NEAR(fields[3].toDouble(), b.separation, 1e-3) << c.name << i;
            EXPECT_NEAR(fields[4].toDouble(), b.stress, 1e-3) << c.name << i;
            EXPECT_EQ(fields[5].toInt(), b.truePosition) << c.name << i;
            EXPECT_NEAR(fields[6].toDouble(), b.seconds, 1e-6) << c.name << i;
        }
        // Two loads of three fibers, each fiber once.
        EXPECT_EQ(run.breaks[0].load, 1);
        EXPECT_EQ(run.breaks[5].load, 2);
        // Each load must list fibers 1 to 3 exactly once.
        for (int load : {1, 2}) {
            std::vector<int> fibers;
            for (const RigBreak& b : run.breaks)
                if (b.load == load)
                    fibers.push_back(b.fiber);
            std::sort(fibers.begin(), fibers.end());
            EXPECT_EQ(fibers, (std::vector<int>{1, 2, 3})) << c.name << load;
        }
    }
}

namespace {

struct WarningCount {
    int count = 0;
};
// Global because a Qt message handler is a plain function; it counts only while pointing at a live
// counter.
WarningCount* warnings = nullptr;

void CountWarnings(QtMsgType type, const QMessageLogContext&, const QString&) {
    // Counts only warnings and only while a counter is installed.
    if (warnings && type == QtWarningMsg)
        ++warnings->count;
}

}  // namespace

TEST_F(BendRigTest, TruthFileThatCannotBeWrittenLeavesTheRigWorking) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    BendRigConfig config;
    // The folder does not exist, so the file cannot be created.
    config.truthFile = dir.filePath("no such folder/truth.csv");
    config.fibersPerLoad = [] { return 3; };
    WarningCount counted;
    warnings = &counted;
    // The handler is installed just around the run and restored, with the pointer cleared, before
    // any assertion.
    const QtMessageHandler previous = qInstallMessageHandler(CountWarnings);
    const BreakRun run = BreakFibersAtSpeed(clock, config, 2000, 3);
    qInstallMessageHandler(previous);
    warnings = nullptr;
    // Breaking and pulsing go on as usual without the file: 9 breaks, 9 pulses.
    EXPECT_EQ(run.breaks.size(), 9u);
    EXPECT_EQ(run.pulses, 9);
    EXPECT_EQ(counted.count, 1);  // said once, not at every break
    EXPECT_FALSE(QFile::exists(config.truthFile));
}

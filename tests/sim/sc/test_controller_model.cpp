// The simulated System Controller's firmware, driven with command bytes and
// its own clock: moves, status codes, breaks, ports, load cell, recorder.

#include <gtest/gtest.h>

#include <cmath>

#include "seams/ControllerCodec.h"
#include "sim/sc/ControllerModel.h"

using namespace ControllerCodec;

namespace {

// Sends one command and returns its reply (empty when it has none).
QByteArray Send(ControllerModel& m, const QByteArray& command) {
    // Receive is handed the command with the carriage return that ends it. Only the first reply is
    // kept, so any later replies to the same bytes are dropped here.
    const std::vector<QByteArray> replies = m.Receive(command + "\r");
    return replies.empty() ? QByteArray() : replies.front();
}

// Once blanks are stripped, a status reply is one leading character plus kStatusLength characters.
// mid(1) drops the leading one before decoding. A wrong length records a failure but still decodes
// what came.
Status AskStatus(ControllerModel& m) {
    const QByteArray reply = StripBlanks(Send(m, "?"));
    EXPECT_EQ(reply.size(), 1 + kStatusLength);
    return DecodeStatus(reply.mid(1));
}

// Unlike AskStatus, the length is not checked, so a short reply reaches DecodeLoadStatus as it is.
LoadStatus AskLoad(ControllerModel& m) {
    return DecodeLoadStatus(StripBlanks(Send(m, "L")).mid(1));
}

// Returns a model that has already been sent switches "S0001". Tests that start from it skip the
// switch set-up, and its counter still starts at 0.
ControllerModel BendModel() {
    ControllerModel m;
    Send(m, "S0001");  // a bend tester
    return m;
}

TEST(ControllerModel, EchoesAndAnswersTheVersionRequest) {
    ControllerConfig config;
    config.firmware = "1.07";
    ControllerModel m(config);
    const std::vector<QByteArray> replies = m.Receive(kVersionRequest);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(VersionReplyComplete(replies[0]));
    EXPECT_EQ(VersionFromReply(replies[0]), "1.07");
    // A command that is taken is answered with its own letter and CRLF; "W0505" leaves 5 on the
    // output port.
    EXPECT_EQ(Send(m, "W0505"), "W\r\n");
    EXPECT_EQ(m.OutputByte(), 5);
    EXPECT_EQ(Send(m, "Q"), "");  // not a command
}

// Each bad command must get no reply and count as exactly one refusal. It must also leave the
// status, full status, both ports, the switches and the counter as they were.
TEST(ControllerModel, MalformedCommandsAreRefusedWithoutChangingAnything) {
    const QByteArray nan = RealHex(std::nan(""));
    const QByteArray six = RealHex(1).repeated(6);
    // Dropping the last two characters of this command gives the case that lacks its fiber count.
    const QByteArray wellFormedM = MoveCommand(500, 1000, 0x04, 2);
    struct Case {
        const char* what;
        QByteArray command;
    } cases[] = {
        {"set position with three digits", "s123"},
        {"set position with a non-hex digit", "s0000G123"},
        {"set position with nine digits", "s000001234"},
        {"move with a NaN rate", "M" + Hex(500, 8) + nan + "0400"},
        {"move with an infinite rate", "M" + Hex(500, 8) + RealHex(INFINITY) + "0400"},
        {"move with a negative rate", "M" + Hex(500, 8) + RealHex(-10) + "0400"},
        {"move with its fiber count missing", wellFormedM.left(wellFormedM.size() - 2)},
        {"profile move cut short", "m" + Hex(0, 8) + RealHex(10) + six.left(40)},
        {"profile move with a NaN value",
         "m" + Hex(0, 8) + RealHex(10) + RealHex(1).repeated(5) + nan + "0000"},
        {"load set-up without its threshold", "l0" + Hex(16, 4) + "FFFF"},
        {"load set-up with a non-hex threshold", "l0" + Hex(16, 4) + "FFFF" + "0F-A"},
        {"load set-up averaging 0 samples", "l0" + Hex(0, 4) + "FFFF" + Hex(100, 4)},
        {"load set-up averaging 257 samples", "l0" + Hex(257, 4) + "FFFF" + Hex(100, 4)},
        {"output port with one digit", "W5"},
        {"output port with a non-hex byte", "W0X0X"},
        {"loader port with three digits", "w123"},
        {"speed factor of zero", "v" + RealHex(0)},
        {"rate probe with a NaN rate", "p" + nan},
        {"switches with a 2", "S0021"},
    };
    // Each case gets a fresh model, so the refusal count starts at zero and no case can leak into
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerModel m = BendModel();
        // Known non-default values for the position and both ports, so a bad command that changed
        // any of them would show.
        Send(m, SetPositionCommand(20000));
        Send(m, "W0404");
        Send(m, "w11");
        const QByteArray statusBefore = Send(m, "?");
        const QByteArray fullBefore = Send(m, "F");
        EXPECT_EQ(Send(m, c.command), "");
        EXPECT_EQ(m.RefusedCommands(), 1);
        EXPECT_FALSE(m.Moving());
        EXPECT_EQ(Send(m, "?"), statusBefore);
        EXPECT_EQ(Send(m, "F"), fullBefore);  // threshold, samples, channel, position
        EXPECT_EQ(m.OutputByte(), 4);
        EXPECT_EQ(m.LoaderByte(), 0x11);
        EXPECT_EQ(m.Switches(), "0001");
        // Half a second with the counter still at 20000 shows that no move was started.
        m.Advance(0.5);
        EXPECT_EQ(m.Counter(), 20000);
    }
    // The same commands well formed are taken.
    ControllerModel m = BendModel();
    Send(m, SetPositionCommand(20000));
    // 256 samples is taken here, where 0 and 257 were refused above.
    EXPECT_EQ(Send(m, LoadSetupCommand(0, 256, -1, 100)), "l\r\n");
    EXPECT_EQ(Send(m, WriteLoaderCommand(0x23)), "w\r\n");
    Send(m, wellFormedM);
    EXPECT_TRUE(m.Moving());
    // A fresh model, so zero refusals means none of the three commands was refused.
    EXPECT_EQ(m.RefusedCommands(), 0);
}

TEST(ControllerModel, StepPulsesOnTheOutputPortMoveTheMotor) {
    // The wiring flips which level of direction bit 0x08 opens the rig. The test runs both ways.
    for (const bool reversedWiring : {false, true}) {
        SCOPED_TRACE(reversedWiring ? "reversed wiring" : "normal wiring");
        ControllerConfig config;
        config.reversedWiring = reversedWiring;
        ControllerModel m(config);
        Send(m, "S0001");
        const int64_t start = m.Rig().TruePosition();
        // With normal wiring, 0x00 on bit 0x08 opens; with reversed wiring, 0x08 does.
        const int opening = reversedWiring ? 0x08 : 0x00;  // the direction line that opens
        // Writes the byte with step bit 0x02 low and then high, which is one rising edge and so
        // one step. The extra bits 0x10 and 0x01 must not affect the step.
        auto pulse = [&](int direction, int extra) {
            Send(m, WriteOutputCommand(direction | extra));
            Send(m, WriteOutputCommand(direction | extra | 0x02));
        };
        for (int i = 0; i < 3; ++i) pulse(opening, 0x10);
        EXPECT_EQ(m.Rig().TruePosition(), start + 3);
        // The last pulse left the step bit high, so writing it high again is no edge.
        Send(m, WriteOutputCommand(opening | 0x02));  // held high: no new rise
        EXPECT_EQ(m.Rig().TruePosition(), start + 3);
        // Five steps the other way after three forward leave the rig at start + 3 - 5 = start - 2.
        for (int i = 0; i < 5; ++i) pulse(opening ^ 0x08, 0x01);
        EXPECT_EQ(m.Rig().TruePosition(), start - 2);
        m.Rig().localControl = true;  // the drive ignores the port
        pulse(opening, 0);
        EXPECT_EQ(m.Rig().TruePosition(), start - 2);
        // Hand pulses move the true position but leave the counter at 0.
        EXPECT_EQ(m.Counter(), 0);  // the program hands its position over with "s"
    }
}

TEST(ControllerModel, ConstantRateMoveRunsAtItsRateAndEndsOnTarget) {
    ControllerModel m = BendModel();
    // Target 1000 at 500 steps/s. The counter starts at 0 while the rig starts 20000 true, so
    // position 500 is true 20500.
    Send(m, MoveCommand(1000, 500, 0, 0));
    m.Advance(1.0);
    Status s = AskStatus(m);
    EXPECT_EQ(s.state, State::Moving);
    EXPECT_EQ(s.position, 500);
    EXPECT_EQ(m.Rig().TruePosition(), 20500);
    // Another 1.2 s would carry the move to 1100, but it stops on its target at 1000.
    m.Advance(1.2);
    s = AskStatus(m);
    EXPECT_EQ(s.state, State::TargetReached);
    EXPECT_EQ(s.position, 1000);
}

TEST(ControllerModel, FullSpeedDoublesTheRateAndTheServoScalesIt) {
    ControllerConfig config;
    // With no delay, the factor drives the motor from the next Advance.
    config.speedFactorDelay = 0;  // the servo's factor at once
    ControllerModel m(config);
    Send(m, "S0001");
    Send(m, MoveCommand(100000, 1000, 0, 0));
    m.Advance(1.0);
    EXPECT_EQ(m.Counter(), 1000);
    // "X" doubles the 1000 steps/s: 1000 + 2000 = 3000 after the next second.
    Send(m, "X");
    m.Advance(1.0);
    EXPECT_EQ(m.Counter(), 3000);
    Send(m, "X");  // only once per move
    // The second "X" adds nothing. Factor 2 on the doubled rate gives 4000 steps/s, so 3000 + 4000
    // = 7000.
    Send(m, SpeedFactorCommand(2));
    m.Advance(1.0);
    EXPECT_EQ(m.Counter(), 7000);
}

TEST(ControllerModel, StatusCodesOfTheOperatorAndTheStops) {
    ControllerModel m = BendModel();
    // In local control the move is not run, and the state reports it.
    m.Rig().localControl = true;
    Send(m, MoveCommand(500, 1000, 0, 0));
    EXPECT_EQ(AskStatus(m).state, State::LocalControl);
    EXPECT_EQ(m.InputByte() & 0x30, 0x30);  // both limit lines in local control
    m.Rig().localControl = false;

    // At 1000 steps/s, 0.1 s gives 100 steps. The pause holds 100 through the next 0.2 s, and "g"
    // adds another 100.
    Send(m, MoveCommand(500, 1000, 0, 0));
    m.Advance(0.1);
    m.PressPause();
    m.Advance(0.2);
    Status s = AskStatus(m);
    EXPECT_EQ(s.state, State::Paused);
    EXPECT_EQ(s.position, 100);
    Send(m, "g");
    m.Advance(0.1);
    s = AskStatus(m);
    EXPECT_EQ(s.state, State::Moving);
    EXPECT_EQ(s.position, 200);
    Send(m, "!");
    EXPECT_EQ(AskStatus(m).state, State::StoppedByUser);

    Send(m, MoveCommand(0, 1000, 0, 0));
    // A double "!" ends the running move with the Break code, not StoppedByUser.
    Send(m, "!!");
    EXPECT_EQ(AskStatus(m).state, State::Break);
    // A move to where the counter already is ends at once as TargetReached.
    Send(m, MoveCommand(m.Counter(), 1000, 0, 0));
    EXPECT_EQ(AskStatus(m).state, State::TargetReached);  // nothing to do
}

TEST(ControllerModel, ClosingStopsAtContactAndOnTheDisableSwitch) {
    ControllerModel m = BendModel();
    Send(m, SetPositionCommand(20000));  // the counter now tells the truth
    // Closing 21000 steps at 5000 steps/s would take 4.2 s, but the move stops on contact with the
    // faceplate at 0. Contact sets input bit 0x80.
    Send(m, MoveCommand(-1000, 5000, 0, 0));
    m.Advance(5.0);
    Status s = AskStatus(m);
    EXPECT_EQ(s.state, State::Contact);
    EXPECT_EQ(s.position, 0);
    EXPECT_EQ(m.InputByte() & 0x80, 0x80);

    Send(m, MoveCommand(1000, 5000, 0, 0));
    m.Advance(1.0);
    m.Rig().disableSwitch = true;
    // With the Disable switch on, a closing move that asks for stop bit 0x10 is refused as
    // NotSafe. The same move without that bit runs.
    Send(m, MoveCommand(0, 5000, 0x10, 0));
    EXPECT_EQ(AskStatus(m).state, State::NotSafe);
    Send(m, MoveCommand(0, 5000, 0, 0));  // contact detection is not asked for
    EXPECT_EQ(AskStatus(m).state, State::Moving);
}

TEST(ControllerModel, LimitsStopTheMoveThatRunsIntoThem) {
    ControllerModel m = BendModel();
    Send(m, SetPositionCommand(20000));
    // Reaching 200000 would take 9 s at 20000 steps/s. The move stops at 150000 on the hard limit,
    // with one limit line (0x20) set.
    Send(m, MoveCommand(200000, 20000, 0, 0));
    m.Advance(10);
    const Status s = AskStatus(m);
    EXPECT_EQ(s.state, State::HardLimit);
    EXPECT_EQ(s.position, 150000);
    EXPECT_EQ(m.InputByte() & 0x30, 0x20);
}

TEST(ControllerModel, MotorSenseFollowsTheWiringAndTheReverseSwitch) {
    ControllerConfig config;
    config.reversedWiring = true;
    ControllerModel m(config);
    Send(m, "S0001");
    Send(m, MoveCommand(100, 1000, 0, 0));
    m.Advance(1.0);
    // Reversed wiring drives the rig 100 steps closed for a 100-step opening move.
    EXPECT_EQ(m.Rig().TruePosition(), 20000 - 100);  // the wrong way
    // With the reverse-sense switch on, the next 100 counted steps open the rig again, back to
    // true 20000.
    Send(m, "S0101");                                // ReverseSense on
    Send(m, MoveCommand(200, 1000, 0, 0));
    m.Advance(1.0);
    EXPECT_EQ(m.Rig().TruePosition(), 20000 - 100 + 100);
}

TEST(ControllerModel, BreaksAreRecordedWithPositionAndMilliseconds) {
    ControllerModel m(Config(RigMode::Bend, 7));
    Send(m, "S0001");
    Send(m, SetPositionCommand(20000));
    m.Advance(0.5);
    // Stop bit 0x04 with 3 fibers: the move ends on the third break, well before the 20 s it would
    // take to reach 0.
    Send(m, MoveCommand(0, 1000, 0x04, 3));
    EXPECT_EQ(m.Rig().UnbrokenFibers(), 3);
    m.Advance(30);
    const Status s = AskStatus(m);
    ASSERT_EQ(s.state, State::Break);
    ASSERT_EQ(s.breaks, 3);
    const QByteArray reply = StripBlanks(Send(m, "r"));
    ASSERT_EQ(reply.size(), 1 + 3 * kBreakLength);
    const std::vector<RecordedBreak> breaks = DecodeBreaks(reply.mid(1), 3);
    for (const RecordedBreak& b : breaks) {
        // At 1000 steps/s from 20000 the time of a break follows from its position.
        EXPECT_NEAR(b.timeMs, 20000 - b.position, 2);
        // Bend failure strains of pristine fiber: a few percent.
        const double strain = 1.198 * 125 / (b.position - 250 / std::sin(M_PI / 4));
        // Offset 250/sin(45°) ≈ 353.6. Strains of 0.04 to 0.12 put the breaks roughly between
        // positions 1600 and 4100.
        EXPECT_GT(strain, 0.04);
        EXPECT_LT(strain, 0.12);
    }
    EXPECT_EQ(s.position, breaks.back().position);  // the move ended on the last break
    // A break time of 0 would mean the break came as the move began.
    EXPECT_GT(breaks.front().timeMs, 0);
}

TEST(ControllerModel, HeldFibersFailByFatigueAfterAFiniteTime) {
    ControllerModel m(Config(RigMode::Bend, 3));
    Send(m, "S0001");
    m.Rig().SetTruePosition(3800);
    Send(m, SetPositionCommand(3800));
    // Rate 0: the motor holds its position and the move watches for the break.
    Send(m, MoveCommand(0, 0, 0x04, 1));
    const int32_t startMs = m.ClockMs();
    const double expected = m.Rig().TimeToNextBreak();
    // Bounds on the predicted time keep both Advance calls meaningful: still moving at 10 s,
    // broken within the next 3600 s.
    ASSERT_GT(expected, 10);
    ASSERT_LT(expected, 3600);
    m.Advance(10);
    EXPECT_EQ(AskStatus(m).state, State::Moving);
    m.Advance(3600);
    const Status s = AskStatus(m);
    ASSERT_EQ(s.state, State::Break);
    EXPECT_EQ(s.position, 3800);
    const std::vector<RecordedBreak> breaks = DecodeBreaks(StripBlanks(Send(m, "r")).mid(1), 1);
    // The break's time counts from the move's start and matches the prediction within 2 ms.
    EXPECT_NEAR(breaks[0].timeMs, expected * 1000, 2);
    // The clock runs the whole 3610 s even though the break came earlier; Advance does not stop at
    // the break.
    EXPECT_EQ(m.ClockMs() - startMs, 3610 * 1000);
}

TEST(ControllerModel, RateProfileMoveGivesAConstantStressRate) {
    ControllerModel m = BendModel();
    Send(m, SetPositionCommand(20000));
    // The program's profile values for 100 MPa/s, from the rig's own defaults.
    const double rate = 100, d = 125 * 1.198, s = 1, alpha = 2.125;
    // The same offset, 353.6, as in the break test.
    const double offset = 250 / std::sin(M_PI / 4);
    auto stress = [&](double p) {
        // At p = 20000, e = 149.75 / 19646.4 ≈ 0.00762 and stress ≈ 557.7.
        const double e = d / (s * (p - offset));
        return 72000 * e * (1 + alpha * e);
    };
    const QByteArray probe = StripBlanks(Send(m, RateProbeCommand(50)));
    // The probe reply carries the bits of a real number in 8 hex digits after its leading
    // character. q is that number's inverse.
    const double q = 1 / double(RealFromBits(uint32_t(HexField(probe.mid(1, 8)))));
    const double a = 72 * 1000 * d / (s * q * rate);
    const double b = d * alpha / s;
    const double c = stress(20000) / (rate * q) + 0.5;
    // The starting rate is 100 MPa/s over the stress change of one step near 20000, about 0.029,
    // which is roughly 3500 steps/s.
    Send(m, ProfileMoveCommand(0, rate / (stress(19999) - stress(20000)),
                               {a, b, c, offset, std::sqrt(a / b), std::sqrt(a * b)}, 0, 0));
    const double start = m.Rig().BendStress();
    m.Advance(10);
    const double at10 = m.Rig().BendStress();
    m.Advance(10);
    const double at20 = m.Rig().BendStress();
    // 10 s at 100 MPa/s is 1000 each interval, within 1%.
    EXPECT_NEAR(at10 - start, 1000, 10);
    EXPECT_NEAR(at20 - at10, 1000, 10);
    EXPECT_EQ(AskStatus(m).state, State::Moving);
}

TEST(ControllerModel, VirtualTimeAdvancesWithEachStatusRequest) {
    ControllerConfig config;
    // Each status request lets 0.3 s of model time pass: three requests give 0.9 s, which is 900
    // steps at 1000 steps/s.
    config.virtualStep = 0.3;
    ControllerModel m(config);
    Send(m, MoveCommand(10000, 1000, 0, 0));
    AskStatus(m);
    AskStatus(m);
    EXPECT_EQ(AskStatus(m).position, 900);
    EXPECT_EQ(m.ClockMs(), 900);
}

class TensileModel : public ::testing::Test {
protected:
    void SetUp() override {
        // Switches "S0000" make a tensile tester. The 0.1 s lets the 64-sample average fill before
        // the first reading.
        Send(m, "S0000");
        Send(m, LoadSetupCommand(0, 64, -1, 0x0FFA));
        m.Advance(0.1);
    }
    // The rig's load cell: 35 au per newton over 150 au.
    static double Newtons(int32_t loadSum, int samples) {
        // For example, a sum of 64 × (150 + 35 × 10) = 32000 reads as 10 N.
        return (double(loadSum) / samples - 150) / 35;
    }
    ControllerModel m{Config(RigMode::Tensile, 11)};
};

TEST_F(TensileModel, LoadFollowsTheFiberThroughTheCompliantMachineToItsBreak) {
    EXPECT_NEAR(Newtons(AskLoad(m).loadSum, 64), 0, 0.05);
    Send(m, MoveCommand(200000, 2000, 0x04, 1));
    m.Advance(5);
    LoadStatus l = AskLoad(m);
    // 64 samples span 64 ms, over which the load rises by about 0.2 N.
    EXPECT_NEAR(Newtons(l.loadSum, 64), m.Rig().Load(), 0.15);
    // Part of the carriage travel goes into the load train, not the fiber.
    const double travel = 10000;  // µm in 5 s
    // Fiber extension (strain × 500000) equals travel less 100 per newton of load, within 1.
    EXPECT_LT(m.Rig().TensileStrain() * 500000, travel - 100 * m.Rig().Load() + 1);
    EXPECT_GT(m.Rig().TensileStrain() * 500000, travel - 100 * m.Rig().Load() - 1);

    // Watch the load as the program does and stop on the drop.
    double peak = 0;
    // Polls every 0.1 s for up to 60 s. Once the peak has passed 5 N, a load of half the peak or
    // less is taken as the break and stopped with "!!".
    for (int i = 0; i < 600 && l.state == State::Moving; ++i) {
        m.Advance(0.1);
        l = AskLoad(m);
        const double load = Newtons(l.loadSum, 64);
        peak = std::max(peak, load);
        if (peak > 5 && load <= 0.5 * peak)
            Send(m, "!!");
    }
    l = AskLoad(m);
    ASSERT_EQ(l.state, State::Break);
    EXPECT_GT(peak, 40);  // 4 to 6 GPa on 125 µm of glass
    EXPECT_LT(peak, 80);
    // The controller's own maximum of the load sum agrees with the peak the polling saw.
    EXPECT_NEAR(Newtons(l.maxLoadSum, 64), peak, 1);
    const FullStatus f = DecodeFullStatus(StripBlanks(Send(m, "F")).mid(1));
    EXPECT_EQ(f.samples, 64);
    // The peak was recorded before the end and no further out than the final position.
    EXPECT_LT(f.peakClockMs, f.clockMs);
    EXPECT_GT(f.peakPosition, 25000);
    EXPECT_LE(f.peakPosition, f.position);
    EXPECT_NEAR(Newtons(f.loadSum, 64), 0, 0.2);  // the broken fiber carries nothing
}

TEST_F(TensileModel, LoadThresholdStopsTheMove) {
    // 150 + 350 = 500 au, the reading of 10 N.
    const int threshold = 150 + 35 * 10;  // the signal of 10 N
    Send(m, LoadSetupCommand(0, 16, -1, threshold));
    Send(m, MoveCommand(200000, 2000, 0, 0));
    m.Advance(20);
    const LoadStatus l = AskLoad(m);
    EXPECT_EQ(l.state, State::LoadTooHigh);
    EXPECT_NEAR(Newtons(l.loadSum, 16), 10, 0.3);
    // The averaged reading is steadier than one reading.
    const FullStatus a = DecodeFullStatus(StripBlanks(Send(m, "A")).mid(1));
    // "A" gives the 16-sample average, which tracks the rig's load within 0.05 N.
    EXPECT_NEAR(Newtons(a.loadSum, 16), m.Rig().Load(), 0.05);
}

TEST(ControllerModel, RecorderKeepsTheLatestRecordsOfAPull) {
    ControllerConfig config = Config(RigMode::Pullout);
    // With no lead-in, the grip bites at once.
    config.rig.leadIn = 0;  // the grip bites at once
    ControllerModel m(config);
    // The third value, 20, is the number of records kept.
    Send(m, LoadSetupCommand(0, 32, 20, 0x0FFA));
    Send(m, MoveCommand(5000, 1000, 0, 0));
    m.Advance(6);
    // 5000 steps at 1000 steps/s finish within the 6 s. A record every 100 steps gives 50, of
    // which 20 are kept.
    EXPECT_EQ(DecodeRecordCount(StripBlanks(Send(m, "z")).mid(1)).loads, 20);
    const QByteArray upload = Send(m, "Z");
    ASSERT_EQ(upload.size(), 1 + 20 * kForceRecordLength);
    const std::vector<ForceRecord> records = DecodeForceRecords(upload.mid(1), 20);
    // Fifty records were taken; the first kept one is the 31st, 3100 steps in.
    EXPECT_EQ(records[0].increment, 3100u);
    for (size_t i = 1; i < records.size(); ++i) EXPECT_EQ(records[i].increment, 100u);
    // Friction fades along the embedded length: 11.7 mm past the debond at 0.3 mm.
    auto newtons = [](const ForceRecord& r) { return (r.loadSum / 32.0 - 150) / 35; };
    // The first kept record is at 3.1 mm, 2.8 mm past the debond; the last is at 5.0 mm, 4.7 mm
    // past it.
    EXPECT_NEAR(newtons(records[0]) / newtons(records[19]), (1 - 2.8 / 11.7) / (1 - 4.7 / 11.7),
                0.02);
}

TEST(ControllerModel, ANewSpeedFactorDrivesTheMotorAfterItsDelayAndStays) {
    ControllerConfig config = Config(RigMode::Tensile, 1);
    // A step clock of 0 gives exact rates, so the counts are whole.
    config.stepClock = 0;
    config.speedFactorDelay = 0.05;
    ControllerModel m(config);
    Send(m, "S0000");
    Send(m, MoveCommand(100000, 1000, 0, 0));
    m.Advance(1.0);
    ASSERT_EQ(m.Counter(), 1000);
    Send(m, SpeedFactorCommand(2));
    m.Advance(0.05);
    // The 0.05 s delay keeps 1000 steps/s: 1000 + 50 = 1050.
    EXPECT_EQ(m.Counter(), 1050);  // still the old speed
    m.Advance(0.1);
    // The next 0.1 s runs at 2000 steps/s: 1050 + 200 = 1250.
    EXPECT_EQ(m.Counter(), 1250);
    // The factor outlasts the move: the next runs at it too.
    Send(m, "!");
    Send(m, MoveCommand(200000, 1000, 0, 0));
    m.Advance(1.0);
    // The new move runs at 2000 steps/s from the start: 1250 + 2000 = 3250.
    EXPECT_EQ(m.Counter(), 3250);
}

TEST(ControllerModel, TheDriveStepsOnItsTimersGridUpToItsLimit) {
    struct Case {
        double clock;
        double limit;
        double asked;
        double runs;
    } cases[] = {
        {1e6, 20000, 19800, 1e6 / 51},  // a whole divider from the timer's clock
        {1e4, 20000, 3000, 1e4 / 3},    // a coarse clock
        {0, 20000, 3000, 3000},         // no timer: exact
        {1e6, 20000, 25000, 20000},     // the drive's limit
        {1e6, 5000, 8000, 5000},        // a slower drive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        ControllerConfig config;
        config.stepClock = c.clock;
        config.maxStepRate = c.limit;
        ControllerModel m(config);
        Send(m, MoveCommand(200000, c.asked, 0, 0));
        m.Advance(2.0);
        EXPECT_NEAR(DecodeFullStatus(StripBlanks(Send(m, "F")).mid(1)).stepRate, c.runs, 0.01);
        // Two seconds at the rate the drive ran, within one step.
        EXPECT_NEAR(m.Counter(), 2 * c.runs, 1);
    }
}

}  // namespace

// Feed, tension and insert, then withdraw and discard, as coil bytes on the
// loader port: the rig gets one fiber and loses it again.
TEST(ControllerModel, TheLoaderPortInsertsAndWithdrawsAFiber) {
    ControllerModel m = BendModel();
    // Phase starts at -1, which maps to index 3, the rest at 4. The first forward step reaches
    // index 0.
    constexpr uint8_t kWave[] = {8, 1, 2, 4};  // forward from the rest at 4
    int phase1 = -1;
    int phase2 = -1;
    uint8_t held1 = 0;
    uint8_t held2 = 0;
    auto step = [&](int times, int d1, int d2) {
        for (int i = 0; i < times; ++i) {
            if (d1 != 0)
                held1 = kWave[((phase1 += d1) % 4 + 4) % 4];
            if (d2 != 0)
                held2 = kWave[((phase2 += d2) % 4 + 4) % 4];
            // Motor 1's coils are the low nibble and motor 2's the high nibble. Every write must
            // be answered.
            ASSERT_EQ(Send(m, WriteLoaderCommand(held1 | held2 << 4)), "w\r\n");
        }
    };
    step(127, 1, 1);  // 50 mm together
    // A zero nibble releases motor 1, and step(…, 0, …) leaves it at zero.
    held1 = 0;        // motor 1 released
    step(12, 0, 1);   // 5 mm of tension
    EXPECT_EQ(m.Rig().UnbrokenFibers(), 0);
    step(254, 1, 0);  // 100 mm pushed in
    EXPECT_EQ(m.Rig().UnbrokenFibers(), 1);
    EXPECT_EQ(m.Loader().Inserts(), 1);
    // Motor 1 runs backwards while motor 2 keeps feeding forward.
    step(175, -1, 1);  // withdraw
    EXPECT_EQ(m.Rig().UnbrokenFibers(), 0);
    step(76, 0, 1);  // discard
    EXPECT_EQ(m.Loader().Discards(), 1);
    // The port keeps the last byte written.
    EXPECT_EQ(m.LoaderByte(), held1 | held2 << 4);
}

// The simulated System Controller as the program meets it: the bivane-sc-sim
// program on a real pseudo-terminal, its switches worked from outside
// through the operator channel, every status code reached; and step pulses
// written by hand with "W" moving the simulated motor.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include "hw/HardwareTester.h"
#include "hw/Motor.h"
#include "sim/sc/TensileTruthLine.h"
#include "support/ScPtyFixture.h"

namespace {

namespace State = ControllerCodec::State;

// One name=value field of an operator answer.
QString Field(const QString& answer, const QString& name) {
    const QRegularExpression field("(?:^| )" + QRegularExpression::escape(name) + "=(\\S+)");
    return field.match(answer).captured(1);
}

class OperatorChannelTest : public ScPtyFixture {
protected:
    void SetUp() override {
        ScPtyFixture::SetUp();
        // Virtual time: each status request lets 0.3 s pass in the simulator.
        StartSimulatorProcess({"--mode", "bend", "--virtual", "0.3", "--seed", "5"});
        Connect();
        Prepare();
    }
    void Prepare() {
        RabbitStuff::SendSwitches();      // a bend tester
        RabbitStuff::SetPosition(20000);  // the rig powers up 20 mm open
        // The serial line and the operator channel are two paths into the
        // simulator: an answered request makes sure the commands are in.
        RabbitStuff::ReadInputPort().value();
    }
    // A move, with the controller known to have started it.
    void MoveTo(int32_t target, double rate, int stopMask = 0, int fibers = 0) {
        RabbitStuff::Move(target, rate, stopMask, fibers);
        RabbitStuff::ReadInputPort().value();
    }
    // Works a switch and checks that the simulator took it.
    void Work(const QString& line) {
        const QString answer = Operator(line);
        ASSERT_TRUE(answer.startsWith("ok ")) << line.toStdString() << ": " << answer.toStdString();
    }
    int StateNow() { return RabbitStuff::ReadStatus()->state; }
};

TEST_F(OperatorChannelTest, EveryStatusCodeIsReachedFromOutside) {
    struct Case {
        const char* what;
        std::function<void()> act;
        int state;
    } cases[] = {
        {"moving", [this] { MoveTo(100000, 1000, 0, 0); }, State::Moving},
        {"paused at the apparatus",
         [this] {
             MoveTo(100000, 1000, 0, 0);
             Work("pause");
         },
         State::Paused},
        {"stopped by the user",
         [this] {
             MoveTo(100000, 1000, 0, 0);
             RabbitStuff::Stop();
         },
         State::StoppedByUser},
        {"target reached",
         [this] {
             MoveTo(20100, 1000, 0, 0);
             WaitForMoveEnd();
         },
         State::TargetReached},
        {"local control",
         [this] {
             Work("local on");
             MoveTo(30000, 1000, 0, 0);
         },
         State::LocalControl},
        {"not safe: the Disable switch on a closing move",
         [this] {
             Work("disable on");
             MoveTo(-1000, 5000, 0x10, 0);
         },
         State::NotSafe},
        {"faceplate contact",
         [this] {
             MoveTo(-1000, 20000, 0, 0);
             WaitForMoveEnd();
         },
         State::Contact},
        {"hard limit",
         [this] {
             MoveTo(200000, 20000, 0, 0);
             WaitForMoveEnd();
         },
         State::HardLimit},
        {"break of fibers put in by hand",
         [this] {
             Work("fibers 2");
             MoveTo(0, 2000, 0x04, 2);
             WaitForMoveEnd();
         },
         State::Break},
        {"load too high: a mass on the load cell",
         [this] {
             RabbitStuff::SetupLoadAcquisition(0, 16, -1, 150 + 35 * 5);  // 5 N
             Work("load 10");
             MoveTo(30000, 1000, 0, 0);
             RabbitStuff::ReadStatus();  // one converter sample later
         },
         State::LoadTooHigh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartSimulatorProcess({"--mode", "bend", "--virtual", "0.3", "--seed", "5"});
        Connect();
        Prepare();
        c.act();
        EXPECT_EQ(StateNow(), c.state);
        EXPECT_EQ(Field(Operator("show"), "state").toInt(), c.state);
    }
}

// A known mass hangs on the load cell, and a drifting zero moves the signal
// with no load change; both show in the load sums the program reads.
TEST_F(OperatorChannelTest, MassesAndADriftingZeroShowInTheLoadSum) {
    RabbitStuff::SetupLoadAcquisition(0, 256, 0xFFFF, 0x0FFA);
    auto signal = [] { return RabbitStuff::ReadLoadStatus()->loadSum / 256.0; };
    const double empty = signal();
    EXPECT_NEAR(empty, 150, 0.5);
    EXPECT_EQ(Field(Operator("mass 2"), "load"), "19.620");
    EXPECT_NEAR(signal(), 150 + 35 * 19.62, 0.5);
    Work("mass 0");
    EXPECT_EQ(Field(Operator("drift 10"), "drift"), "10.000");
    signal();  // each reading lets 0.3 s pass
    const double first = signal();
    const double second = signal();
    EXPECT_NEAR(second - first, 3, 0.5);
    Work("drift 0");
    EXPECT_NEAR(signal(), signal(), 0.5) << "a stopped drift holds the zero where it got to";
    EXPECT_GT(signal(), empty + 5);
}

TEST_F(OperatorChannelTest, APausedMoveGoesOnWithG) {
    MoveTo(100000, 1000, 0, 0);
    EXPECT_EQ(StateNow(), State::Moving);
    Work("pause");
    const int32_t held = RabbitStuff::ReadStatus()->position;
    EXPECT_EQ(RabbitStuff::ReadStatus()->position, held);
    RabbitStuff::GoOn();
    EXPECT_EQ(StateNow(), State::Moving);
    EXPECT_GT(RabbitStuff::ReadStatus()->position, held);
}

TEST_F(OperatorChannelTest, SwitchesAndKeysShowOnTheInputPort) {
    struct Case {
        const char* line;
        int bits;  // of the "R" byte while on
    } cases[] = {
        {"jog+", 0x01}, {"key", 0x02}, {"jog-", 0x04}, {"disable", 0x08}, {"local", 0x30},
    };
    const int idle = RabbitStuff::ReadInputPort().value();
    EXPECT_EQ(idle & 0x3F, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Work(QString(c.line) + " on");
        EXPECT_EQ(RabbitStuff::ReadInputPort().value() & 0x3F, c.bits);
        Work(QString(c.line) + " off");
        EXPECT_EQ(RabbitStuff::ReadInputPort().value() & 0x3F, 0);
    }
}

TEST_F(OperatorChannelTest, WrongLinesAreRefusedAndChangeNothing) {
    const QString before = Operator("show");
    for (const char* line :
         {"local maybe", "pause now", "load heavy", "load 1e9", "load 5 3", "mass -1", "mass 200",
          "mass 1 0 0", "drift fast", "drift 1e6", "fibers 41", "fibers -1", "open the door"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(Operator(line).startsWith("error: "));
    }
    EXPECT_EQ(Operator("show"), before);
    EXPECT_EQ(Field(before, "true"), "20000");
    EXPECT_EQ(Field(before, "separation"), "20.000");
}

// The hardware window pulses the step line by hand with "W"; the simulated
// motor follows, so its true position and the program's agree afterwards.
class HandSteppingTest : public ScPtyFixture {
protected:
    void SetUp() override {
        ScPtyFixture::SetUp();
        Connect();
        RabbitGlobals.Found = true;
        RabbitStuff::SendSwitches();
    }
    int64_t TruePosition() {
        return Sim([](ControllerModel& m) { return m.Rig().TruePosition(); });
    }
};

TEST_F(HandSteppingTest, PulsesFromTheHardwareWindowMoveTheMotorBothWays) {
    Motor.MotorPosition = 20000;  // the program knows where the rig is
    RabbitStuff::SetPosition(20000);
    const int64_t before = TruePosition();
    ASSERT_EQ(before, 20000);
    struct Case {
        int option;
        int pulses;
    } cases[] = {{1, 4}, {2, 7}, {1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        HardwareTester tester;
        tester.SetSlider(6);
        tester.SelectOption(c.option);
        for (int i = 0; i < 2 * c.pulses; ++i) tester.Tick();
        tester.Stop();
        EXPECT_EQ(TruePosition(), Motor.MotorPosition);
    }
    EXPECT_EQ(Motor.MotorPosition, 20000 + 4 - 7 + 2);
    // A move afterwards ends where both think it does.
    RabbitStuff::Move(20100, 5000, 0, 0);
    const ControllerCodec::Status s = WaitForMoveEnd();
    EXPECT_EQ(s.state, State::TargetReached);
    EXPECT_EQ(TruePosition(), 20100);
}

// The program's simulator settings reach bivane-sc-sim as options, as they
// reach the direct rig: a seed (drawn when none is set) and a truth file.
class SimulatorSettingsTest : public ScPtyFixture {
protected:
    QStringList TruthFileLines(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }
};

TEST_F(SimulatorSettingsTest, SeedAndTruthFileBecomeTheSimulatorsOptions) {
    const QStringList unset = ScSimulatorProcess::Arguments("bend", " ", "  ");
    ASSERT_EQ(unset.size(), 4);
    EXPECT_EQ(unset[2], "--seed");
    EXPECT_NE(unset[3], ScSimulatorProcess::Arguments("bend", "", "")[3]) << "a drawn seed";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("truth.csv");
    const QStringList arguments = ScSimulatorProcess::Arguments("tensile", " 5 ", path + " ");
    EXPECT_EQ(arguments, (QStringList{"--mode", "tensile", "--seed", "5", "--truth-file", path}));

    // The simulator writes the break of a specimen of known strength there.
    StartSimulatorProcess(arguments + QStringList{"--virtual", "0.3"});
    Connect();
    for (const QString line : {"strength 500", "gauge 100"})
        ASSERT_TRUE(Operator(line).startsWith("ok ")) << line.toStdString();
    RabbitStuff::Move(200000, 2000, 0, 0);
    for (int i = 0; i < 100 && TruthFileLines(path).size() < 2; ++i) RabbitStuff::ReadStatus();
    const QStringList lines = TruthFileLines(path);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], TensileTruthHeader());
    const QStringList fields = lines[1].split(',');
    ASSERT_EQ(fields.size(), 10);
    EXPECT_EQ(fields[0], "1");
    EXPECT_EQ(fields[5], "500.000");
    EXPECT_GT(fields[3].toDouble(), 0);
    EXPECT_LT(fields[3].toDouble(), 500);  // stress corrosion: below its inert strength
}

TEST_F(SimulatorSettingsTest, TheRecordSpacingIsAnOptionAndAnOperatorLine) {
    StartSimulatorProcess({"--mode", "strip", "--record-spacing", "40"});
    Connect();
    EXPECT_EQ(RabbitStuff::ReadRecordCount().value().spacing, 40);
    ASSERT_TRUE(Operator("spacing 0").contains(" spacing=0 "));
    EXPECT_EQ(RabbitStuff::ReadRecordCount().value().spacing, 0);
}

TEST_F(SimulatorSettingsTest, BadRigOptionsAreRefusedWithTheUsage) {
    const QStringList bad[] = {{"--max-step-rate", "0"},
                               {"--step-clock", "-1"},
                               {"--speed-delay", "soon"},
                               {"--speed-delay", "0.1s"},
                               {"--record-spacing", "-1"},
                               {"--record-spacing", "2.5"},
                               {"--record-spacing", "65536"},
                               {"--truth-file"}};
    for (const QStringList& arguments : bad) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess simulator;
        simulator.start(ScSimulatorProcess::ExecutableBeside(KORVANE_BINARY_DIR), arguments);
        ASSERT_TRUE(simulator.waitForFinished(5000));
        EXPECT_EQ(simulator.exitCode(), 2);
        EXPECT_TRUE(simulator.readAllStandardError().contains("--max-step-rate STEPS_PER_S"));
    }
}

}  // namespace

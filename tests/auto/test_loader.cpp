// The automatic fiber loader through the direct drive on the simulated bend
// rig (virtual clock): the timing of its moves, the composite operations and
// what they do to the rig, the stop flag, the width options and the insert
// length.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "program/WritableProgramGlobals.h"
#include "auto/AutoModeState.h"
#include "auto/Loader.h"
#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "params/Parameters.h"
#include "support/DirectDriveFixture.h"
#include "support/ProgramFixture.h"
#include "support/WatchedPort.h"

namespace {

class RecordingStatus : public LoaderStatusView {
public:
    void ShowLoaderStatus(const QString& text) override { texts << text; }
    QStringList texts;
};

class LoaderTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ApTimer::Initialise();
        BendRigConfig config;
        // Nobody at the apparatus: only the loader puts fibers in.
        config.fibersPerLoad = [] { return 0; };
        port = std::make_unique<WatchedPort>(clock, std::move(config));
        ASSERT_TRUE(ConnectDirectDrive(*port));
        Loader.View = &status;
        LoaderInit(false);
        initWrites = port->loaderWrites.size();
    }
    double Seconds() const { return double(clock.Peek()) / double(ApTimer::Frequency()); }
    LoaderModel& Model() { return port->Loader(); }
    // Runs `operation` as the automatic-mode window's buttons do.
    template <class F>
    void Running(F operation) {
        AutoMode.AutoModeRunning = true;
        operation();
        AutoMode.AutoModeRunning = false;
    }

    std::unique_ptr<WatchedPort> port;
    RecordingStatus status;
    size_t initWrites = 0;
};

TEST_F(LoaderTest, AMoveStepsOncePerPeriodAndTheRollersFollow) {
    struct Case {
        float length;
        int steps;
    };
    // Shorter than a step; 5 mm is 12 steps (0.29 mm short); the standard feed.
    for (const Case& c : {Case{0.39f, 0}, Case{5, 12}, Case{50, 127}}) {
        SCOPED_TRACE(c.length);
        const size_t from = port->loaderWrites.size();
        const int before = Model().HalfSteps(1);
        const double start = Seconds();
        Running([&] { LoaderMove(c.length, kLoaderBothMotors); });
        ASSERT_EQ(port->loaderWrites.size() - from, size_t(c.steps));
        EXPECT_NEAR(Seconds() - start, c.steps * 0.026, 0.001);
        // Wave drive: a full step is two half steps, both motors forward.
        EXPECT_EQ(Model().HalfSteps(1) - before, 2 * c.steps);
        EXPECT_EQ(Model().HalfSteps(2), Model().HalfSteps(1));
        // Each step goes out at the start of its period, 26 ms apart.
        for (size_t i = from + 1; i < port->loaderWrites.size(); ++i) {
            const double gap =
                double(port->loaderWrites[i].ticks - port->loaderWrites[i - 1].ticks) /
                double(ApTimer::Frequency());
            ASSERT_NEAR(gap, 0.026, 0.0001);
        }
    }
    EXPECT_EQ(Model().LostSteps(1) + Model().LostSteps(2), 0);
    EXPECT_NE(LoaderPort.LoaderOutput, 0) << "a move leaves the coils energised";
}

TEST_F(LoaderTest, FeedSlackenAndWithdrawPutOneFiberInAndTakeItOut) {
    Param.InsertLength = 100;
    LoaderTakeStoredInsert();
    Running(LoaderFeed);
    EXPECT_EQ(
        status.texts,
        QStringList({"AUTOMATIC LOADER: Feeding....", "AUTOMATIC LOADER: Feeding - Tensioning....",
                     "AUTOMATIC LOADER: Feeding - Tensioning - Inserting....", ""}));
    EXPECT_EQ(Model().Inserts(), 1);
    EXPECT_EQ(port->Rig().Fibers().Count(), 1);
    EXPECT_EQ(port->Rig().Fibers().Intact(), 1);
    // Motor 1: 50 mm feed and 100 mm insert; motor 2: the feed and 5 mm of tension.
    EXPECT_EQ(Model().HalfSteps(1), 2 * (127 + 254));
    EXPECT_EQ(Model().HalfSteps(2), 2 * (127 + 12));
    EXPECT_EQ(port->loaderWrites.back().value, 0);

    status.texts.clear();
    Running(LoaderSlacken);
    EXPECT_EQ(status.texts, QStringList({"AUTOMATIC LOADER: Slackening....", ""}));
    EXPECT_NEAR(Model().InsertedMm(), (254 + 25) * kLoaderStepLength, 1e-4);  // 100 + 10 mm

    status.texts.clear();
    const int motor1 = Model().HalfSteps(1);
    const int motor2 = Model().HalfSteps(2);
    Running(LoaderWithdraw);
    EXPECT_EQ(status.texts, QStringList({"AUTOMATIC LOADER: Withdrawing....",
                                         "AUTOMATIC LOADER: Withdrawing - Discarding....", ""}));
    // Withdraw 100/2 + 10 + 9 = 69 mm (175 steps): motor 1 back, motor 2 on;
    // then the 30 mm discard (76 steps) on motor 2.
    EXPECT_EQ(Model().HalfSteps(1) - motor1, -2 * 175);
    EXPECT_EQ(Model().HalfSteps(2) - motor2, 2 * (175 + 76));
    EXPECT_EQ(Model().Withdrawals(), 1);
    EXPECT_EQ(Model().Discards(), 1);
    EXPECT_EQ(port->Rig().Fibers().Count(), 0);
    EXPECT_EQ(port->loaderWrites.back().value, 0);
    EXPECT_EQ(Model().LostSteps(1) + Model().LostSteps(2), 0);
    EXPECT_EQ(Loader.StatusText, "");
}

// Motor steps of one feed and one withdraw for each width option.

TEST_F(LoaderTest, TheWidthOptionSetsFeedDiscardAndWithdrawLengths) {
    struct Case {
        bool wide;
        bool extraWide;
        int feedSteps;     // feed length
        int discardSteps;  // discard length
        int withdrawSteps;
    };
    // Insert 40 mm, slacken 10 mm: withdraw 20 + 10 + 9 + the allowance.
    const std::vector<Case> cases = {
        {false, false, 127, 76, 99},   // 39 mm
        {true, false, 190, 140, 162},  // 75, 55; 64 mm
        {true, true, 254, 203, 226},   // 100, 80; 89 mm
        {false, true, 127, 76, 99},    // extra wide counts only with wide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wide " << c.wide << ", extra wide " << c.extraWide);
        Param.WideLoader = c.wide;
        Param.ExtraWideLoader = c.extraWide;
        LoaderSetInsert(40);
        const int m1 = Model().HalfSteps(1);
        const int m2 = Model().HalfSteps(2);
        Running(LoaderFeed);
        EXPECT_EQ(Model().HalfSteps(1) - m1, 2 * (c.feedSteps + 101));  // 40 mm insert
        EXPECT_EQ(Model().HalfSteps(2) - m2, 2 * (c.feedSteps + 12));
        Running(LoaderWithdraw);
        EXPECT_EQ(Model().HalfSteps(1) - m1, 2 * (c.feedSteps + 101 - c.withdrawSteps));
        EXPECT_EQ(Model().HalfSteps(2) - m2,
                  2 * (c.feedSteps + 12 + c.withdrawSteps + c.discardSteps));
    }
    EXPECT_EQ(Model().Inserts(), 4);
    EXPECT_EQ(Model().Discards(), 4);
}

TEST_F(LoaderTest, AStopEndsTheMoveBeforeItsNextStepAndTheFeedStillReleasesAndClears) {
    LoaderSetInsert(100);
    AutoMode.AutoModeRunning = true;
    // Stop one second into the feed, during the 39th step's period.
    const int64_t stopAt = ApTimer::Now() + ApTimer::Frequency();
    services.pump.At(stopAt, [] { AutoMode.AutoModeRunning = false; });
    LoaderFeed();
    EXPECT_EQ(Model().HalfSteps(1), 2 * 39);
    EXPECT_EQ(Model().HalfSteps(2), 2 * 39);
    EXPECT_EQ(Model().Inserts(), 0);
    EXPECT_EQ(port->Rig().Fibers().Count(), 0);
    // After the stop only releases were written: motor 1's, then both.
    std::vector<uint8_t> afterStop;
    for (const WatchedPort::Write& w : port->loaderWrites)
        if (w.ticks >= stopAt)
            afterStop.push_back(w.value);
    EXPECT_EQ(afterStop.size(), 2u);
    EXPECT_EQ(afterStop.back(), 0);
    EXPECT_EQ(afterStop.front() & 0x0F, 0);
    EXPECT_EQ(status.texts.back(), "");
    EXPECT_EQ(status.texts.size(), 4);
    EXPECT_LT(Seconds(), 1.1);
}

TEST_F(LoaderTest, AMoveWithoutAutomaticModeRunningDoesNothing) {
    LoaderMove(50, kLoaderBothMotors);
    EXPECT_EQ(port->loaderWrites.size(), initWrites);
}

TEST_F(LoaderTest, InsertLengthSetsTheWithdrawLengthAndReportsAnOddValue) {
    struct Case {
        float length;
        bool wide;
        float slacken;
        bool reported;
        float withdraw;
    };
    const std::vector<Case> cases = {
        {10, true, 20, true, 59},    // 10/2 + 20 + 9 + 25
        {20, false, 10, false, 29},  // the bounds are good values
        {300, false, 10, false, 169},
        {300.5f, false, 10, true, 169.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Param.WideLoader = c.wide;
        Param.SlackenLength = c.slacken;
        if (c.reported)
            dialogs.Expect("Bad value for Insert in module Loader");
        LoaderSetInsert(c.length);
        ASSERT_TRUE(dialogs.AllAnswered());
        if (c.reported) {
            EXPECT_EQ(dialogs.Last().text, "Bad value for Insert in module Loader");
            EXPECT_EQ(dialogs.Last().title, "");
            EXPECT_EQ(dialogs.Last().style, Mb::OkOnly | Mb::Information);
        }
        EXPECT_FLOAT_EQ(Loader.InsertLength, c.length);
        EXPECT_FLOAT_EQ(Loader.WithdrawLength, c.withdraw);
    }
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST_F(LoaderTest, NothingReachesThePortWhenTheApparatusIsNotConnected) {
    WritableProgramGlobals().Connected = false;
    LoaderInit(false);
    Running([] { LoaderMove(5, kLoaderBothMotors); });
    EXPECT_EQ(port->loaderWrites.size(), initWrites);
    // The program still keeps its coil pattern: 12 steps from phase 1 end at phase 5.
    EXPECT_EQ(LoaderPort.LoaderOutput, 0x44);
}

}  // namespace

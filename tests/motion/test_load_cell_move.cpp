// Load-cell moves through the simulated System Controller on the program's
// virtual clock, so the periods are exact: the load read at every poll, at the period the installed hook asks
// for; the moving window's load line; and the load-drop break, which only
// the break move takes as a break.

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "hw/Drive.h"
#include "hw/Motor.h"
#include "loadcell/LoadAdc.h"
#include "motion/LoadPollHook.h"
#include "motion/Motion.h"
#include "motion/MovingView.h"
#include "params/Parameters.h"
#include "support/ScVirtualFixture.h"
#include "support/TensileSetUp.h"

namespace {

class LoadLineView : public MovingView {
public:
    void Open(const QString&, bool) override {}
    void ShowPosition(int32_t) override {}
    void ShowBreakLabel(const QString&) override {}
    void ShowLoad(const QString& text) override {
        lines << text;
        if (onLoad)
            onLoad(lines.size());
    }
    void Close() override {}
    QStringList lines;
    std::function<void(qsizetype)> onLoad;
};

// Records every reading and the program's clock at each.
class RecordingPollHook : public LoadPollHook {
public:
    double PollSeconds() const override { return seconds; }
    void OnLoadPoll(const LoadReading& reading) override {
        readings.push_back(reading);
        ticks.push_back(ApTimer::Now());
    }
    // Over readings 1 to 7: the first gap runs from the move's start, and a
    // stop request polls at once, so neither is a poll period.
    double MeanGapSeconds() const {
        return double(ticks[7] - ticks[1]) / 6 / double(ApTimer::Frequency());
    }
    double seconds = 0;
    std::vector<LoadReading> readings;
    std::vector<int64_t> ticks;
};

class LoadCellMoveTest : public ScVirtualFixture {
protected:
    void SetUp() override {
        const ControllerConfig config = Config(RigMode::Tensile, 3);
        cell = config.rig.cells[0];
        SetUpAs(ProgramKind::Kortel, config);
        ASSERT_TRUE(DriveCountingFromZero());
        ASSERT_TRUE(CalibrateFromTruth(cell, 16));
        Param.MinBreakLoad = 5;
        Param.BreakFactor = 0.5f;
        Motion.View = &view;
        Motion.PollHook = &hook;
        Motion.BreakMove = false;
        Motion.BreaksExpected = 0;
    }
    void TearDown() override {
        Motion.View = nullptr;
        Motion.PollHook = nullptr;
        Motion.BreakMove = false;
        ScVirtualFixture::TearDown();
    }
    void Hang(double newtons) {
        Sim([&](ControllerModel& m) {
            m.Rig().Hang(newtons);
            return 0;
        });
    }

    LoadCellTruth cell;
    LoadLineView view;
    RecordingPollHook hook;
};

TEST_F(LoadCellMoveTest, TheLoadIsPolledAtTheShorterOfTheHooksPeriodAndTheStatusPoll) {
    struct Case {
        double asked;
        double expected;
    };
    for (const Case c : {Case{0.1, 0.1}, Case{0.5, 0.3}, Case{0, 0.3}}) {
        hook = RecordingPollHook{};
        hook.seconds = c.asked;
        view.lines.clear();
        view.onLoad = [&](qsizetype n) {
            if (n == 10)  // the window's line and 9 readings
                StopRequest();
        };
        EXPECT_EQ(Move(Motor.MotorPosition + 5000, 100, 0, 0, "PULL"),
                  MoveResult::StoppedByUser);
        ASSERT_GE(hook.readings.size(), 9u);
        EXPECT_NEAR(hook.MeanGapSeconds(), c.expected, 0.03) << "asked " << c.asked;
        // The controller's clock agrees: it stamps every reading.
        const LoadReading& a = hook.readings[1];
        const LoadReading& b = hook.readings[7];
        EXPECT_NEAR((b.clockMs - a.clockMs) / 6000.0, c.expected, 0.03) << "asked " << c.asked;
    }
}

TEST_F(LoadCellMoveTest, TheLoadLineFollowsTheLoadCellAndIsClearedWhenAMoveStarts) {
    Hang(12.0);
    Motion.BreaksExpected = 1;
    EXPECT_EQ(Move(400, 400, 0, 0, "PULL"), MoveResult::TargetReached);
    ASSERT_GE(view.lines.size(), 3);
    EXPECT_EQ(view.lines.front(), QString());  // hidden until the first reading
    // Each reading gives one line and one call of the hook.
    EXPECT_EQ(view.lines.size() - 1, qsizetype(hook.readings.size()));
    const QString last = view.lines.back();
    EXPECT_TRUE(last.startsWith("Load  1")) << last.toStdString();
    EXPECT_TRUE(last.contains(" max  1")) << last.toStdString();
    // The hung mass and the specimen the move pulled on, as the rig has them.
    const double rigLoad = Sim([](ControllerModel& m) { return m.Rig().Load(); });
    EXPECT_GT(rigLoad, 12.0);
    EXPECT_NEAR(hook.readings.back().load, rigLoad, 0.1);
    // The controller keeps the highest load while the motor runs; a reading
    // after the move ended may lie a converter's noise above it.
    EXPECT_GE(hook.readings.back().maxLoad, hook.readings.back().load - 0.02);
    EXPECT_GT(hook.readings.back().maxLoad, 12.0);
}

// A pullout's load falls to about half at debond, and no fiber breaks: only
// the break move ends on a load drop.
TEST_F(LoadCellMoveTest, ALoadDropEndsOnlyTheBreakMoveAsABreak) {
    for (const bool breakMove : {true, false}) {
        Hang(10.0);
        ASSERT_TRUE(TheDrive().SetPosition(0));
        Motor.MotorPosition = 0;
        hook = RecordingPollHook{};
        view.lines.clear();
        view.onLoad = [&](qsizetype n) {
            if (n == 3)
                Hang(2.0);
        };
        Motion.BreakMove = breakMove;
        const MoveResult result = Move(600, 300, kStopOnBreak, 0, "BREAKING FIBER");
        if (breakMove) {
            EXPECT_EQ(result, MoveResult::Break);
            EXPECT_LT(Motor.MotorPosition, 600);
        } else {
            EXPECT_EQ(result, MoveResult::TargetReached);
            EXPECT_EQ(Motor.MotorPosition, 600);
        }
    }
}

TEST(LoadLineText, ShowsTheLoadWithItsSignPlaceAndTheMaximumWhenFibersAreExpected) {
    struct Case {
        double load, max;
        bool withMax;
        const char* text;
    };
    for (const Case c : {Case{1.234, 0, false, "Load  1.23 N"},
                         Case{-0.5, 0, false, "Load -0.50 N"},
                         Case{2.5, 17.891, true, "Load  2.50 N max  17.89 N"},
                         Case{-1.5, -0.2, true, "Load -1.50 N max -0.20 N"}})
        EXPECT_EQ(LoadLineText(c.load, c.max, c.withMax), QString(c.text)) << c.text;
}

TEST(LoadDrop, IsAFallToTheBreakFactorOfAMaximumAboveTheLeastBreakLoad) {
    Param.MinBreakLoad = 5;
    Param.BreakFactor = 0.5f;
    struct Case {
        double load, max;
        bool dropped;
    };
    for (const Case c : {Case{5.0, 10.0, true}, Case{5.01, 10.0, false}, Case{0, 5.0, false},
                         Case{2.0, 5.01, true}, Case{9.0, 10.0, false}})
        EXPECT_EQ(LoadDropped(c.load, c.max), c.dropped) << c.load << " of " << c.max;
}

}  // namespace

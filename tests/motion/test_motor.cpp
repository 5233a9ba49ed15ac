// The move request on the simulated bend rig: what ends a move, what is
// reported, the keys of the moving window, and the rate-profile values.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "program/WritableProgramGlobals.h"
#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/Motor.h"
#include "hw/direct/ParallelPort.h"
#include "motion/AlertRepeat.h"
#include "motion/Motion.h"
#include "motion/MovingView.h"
#include "params/Parameters.h"
#include "sim/SimulatedPortIo.h"
#include "support/DirectDriveFixture.h"
#include "support/ProgramFixture.h"

namespace {

// Records what a move asks of its window. Open records the title, with " locked" added when the
// keyboard is locked, and so does Close. It also keeps every break label and load line, and only
// the last position shown.
class RecordingMovingView : public MovingView {
public:
    void Open(const QString& title, bool lock) override {
        calls << "Open " + title + (lock ? " locked" : "");
    }
    void ShowPosition(int32_t position) override { lastPosition = position; }
    void ShowBreakLabel(const QString& text) override { labels << text; }
    void ShowLoad(const QString& text) override { loadLines << text; }
    void Close() override { calls << "Close"; }
    QStringList loadLines;
    QStringList calls;
    QStringList labels;
    int32_t lastPosition = 0;
};

class MotorTest : public RigDriveFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        BendRigConfig config;
        config.fibersPerLoad = [] { return int(Param.TestingCount); };
        StartRig(config);
        Motion.View = &view;
    }
    // A key pressed on the moving window `seconds` into the move.
    void KeyAt(double seconds, QChar key) {
        // The key is scheduled on the pump at the clock's present reading plus seconds × 1e9.
        // MovingWindowKey then runs at that point in the move.
        services.pump.At(clock.Peek() + int64_t(seconds * 1e9), [key] { MovingWindowKey(key); });
    }

    RecordingMovingView view;
};

TEST_F(MotorTest, AMoveToTheCurrentPositionEndsAtOnceUnreported) {
    // A move to 0 from 0 still opens and closes the window. It takes no steps, and the report mask
    // 0xFF brings no box.
    EXPECT_EQ(Move(0, 1000, 0, 0xFF, "Nowhere"), MoveResult::TargetReached);
    EXPECT_EQ(view.calls, QStringList({"Open Nowhere", "Close"}));
    EXPECT_EQ(port->Rig().StepsTaken(), 0);
}

TEST_F(MotorTest, AnyKeyStopsAnUnlockedMoveAndTheStopIsReportedWhenAskedFor) {
    // The key comes 0.2 s in, at a rate of 1000, so the stop lands near step 200. The
    // kReportStopped bit is what brings the MOTION INTERRUPTED box.
    KeyAt(0.2, 'x');
    dialogs.Expect("MOTION INTERRUPTED");
    EXPECT_EQ(Move(5000, 1000, 0, kReportStopped, "Opening"), MoveResult::StoppedByUser);
    EXPECT_EQ(dialogs.Last().text, "Move stopped by user");
    EXPECT_EQ(dialogs.Last().style, Mb::Exclamation);
    EXPECT_NEAR(Motor.MotorPosition, 200, 51);  // within one refresh of the key
    EXPECT_EQ(view.lastPosition, Motor.MotorPosition);
}

TEST_F(MotorTest, ALockedKeyboardLeavesOnlyTheButton) {
    // With the keyboard locked, the key at 0.1 s is ignored, so the 500-step move completes.
    // StopRequest still ends the next move after 0.1 s.
    Param.LockKeyboardWhenMoving = true;
    KeyAt(0.1, 'x');
    EXPECT_EQ(Move(500, 1000, 0, kReportStopped, "Opening"), MoveResult::TargetReached);
    EXPECT_EQ(view.calls.first(), "Open Opening locked");
    services.pump.At(clock.Peek() + 100'000'000, [] { StopRequest(); });
    EXPECT_EQ(Move(0, 1000, 0, 0, "Closing"), MoveResult::StoppedByUser);
}

TEST_F(MotorTest, WithoutTheApparatusKeysStandInForTheLinesTheMoveWatches) {
    // With Connected false, each key stands in for a line. A lowercase letter is seen only when
    // the move watches that line: contact when closing (negative target), or a break when
    // kStopOnBreak is set. An unwatched key just stops the move, and 'L' ends it at the hard
    // limit.
    WritableProgramGlobals().Connected = false;
    struct Case {
        QChar key;
        int32_t target;
        uint8_t stopMask;
        MoveResult result;
    } cases[] = {
        {'c', -5000, 0, MoveResult::Contact},           // closing: contact is watched
        {'C', 5000, 0, MoveResult::StoppedByUser},      // opening: it is not
        {'b', -5000, kStopOnBreak, MoveResult::Break},  //
        {'B', -5000, 0, MoveResult::StoppedByUser},     // breaks not watched
        {'L', 5000, 0, MoveResult::HardLimit},
    };
    for (const Case& c : cases) {
        // Each case starts from 0, so the sign of the target alone decides whether the move is
        // closing or opening.
        Motor.MotorPosition = 0;
        KeyAt(0.1, c.key);
        EXPECT_EQ(Move(c.target, 1000, c.stopMask, 0, "Keys"), c.result)
            << QString(c.key).toStdString() << " " << c.target;
    }
}

// The controller switch on without the apparatus wired contradicts itself:
// the person is told at the move's start, and the move runs on time alone.
TEST_F(MotorTest, ConnectedFalseWithTheControllerSwitchIsToldAndTheMoveGoesOn) {
    // Rabbit true with Connected false brings exactly one OkOnly box at the start. The move then
    // reaches 500 in the program's position count, yet the rig takes no steps.
    WritableProgramGlobals().Connected = false;
    WritableProgramGlobals().Rabbit = true;
    dialogs.Expect("Error: Can not have Connected False and Rabbit True");
    EXPECT_EQ(Move(500, 1000, 0, 0, "Opening"), MoveResult::TargetReached);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.Last().style, Mb::OkOnly);
    EXPECT_EQ(Motor.MotorPosition, 500);
    EXPECT_EQ(port->Rig().StepsTaken(), 0);
}

TEST_F(MotorTest, ATargetBeyondTheTravelLimitIsRefusedBeforeTheMotorTurns) {
    // A target exactly at ±limit is reached, and one step beyond is refused. The int32_t extremes
    // are refused as well.
    struct Case {
        int32_t limit;
        int32_t target;
        bool refused;
    } cases[] = {
        {5000, 5000, false},  // at the limit either way: reached
        {5000, -5000, false},
        {5000, 5001, true},
        {5000, -5001, true},
        {200000, 200001, true},
        {200000, -200001, true},
        {200000, INT32_MAX, true},
        {200000, INT32_MIN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Motor.TravelLimit = c.limit;
        // These values are taken before each case, so a refused case can show that the position,
        // the rig's steps, the boxes and the window calls did not change.
        const int32_t before = Motor.MotorPosition;
        const int64_t steps = port->Rig().StepsTaken();
        const size_t boxes = dialogs.shown.size();
        view.calls.clear();
        if (!c.refused) {
            EXPECT_EQ(Move(c.target, 6000, 0, 0xFF, "Inside"), MoveResult::TargetReached);
            EXPECT_EQ(Motor.MotorPosition, c.target);
            EXPECT_EQ(dialogs.shown.size(), boxes);
            // An accepted target skips the checks of a refusal.
            continue;
        }
        dialogs.Expect("BEYOND TRAVEL LIMIT");
        EXPECT_EQ(Move(c.target, 6000, 0, 0xFF, "Outside"), MoveResult::NotSafe);
        EXPECT_EQ(Motion.Result, MoveResult::NotSafe);
        ASSERT_EQ(dialogs.shown.size(), boxes + 1);  // one box, not a second report
        EXPECT_EQ(dialogs.Last().style, Mb::Exclamation);
        // The box names both the target and the limit. Its two lines are joined by \r.
        EXPECT_EQ(dialogs.Last().text, "The target of " + QString::number(c.target) +
                                           " steps lies beyond the travel limit of " +
                                           QString::number(c.limit) +
                                           " steps either side of zero.\rThe motor was not moved.");
        EXPECT_EQ(Motor.MotorPosition, before);
        EXPECT_EQ(port->Rig().StepsTaken(), steps);
        EXPECT_TRUE(view.calls.isEmpty());  // no moving window either
    }
}

TEST_F(MotorTest, ReportsFollowTheMaskButLocalControlIsAlwaysReported) {
    // Each result is reported only when its bit is in the mask: Contact 0x02, Break 0x04,
    // HardLimit 0x08, NotSafe 0x10 and LoadTooHigh 0x40. LoadTooHigh shares the NotSafe heading,
    // and an empty heading means no report. LocalControl is reported even with mask 0.
    struct Case {
        MoveResult result;
        uint8_t mask;
        bool bendTester;
        const char* heading;
    } cases[] = {
        {MoveResult::TargetReached, 0xFF, true, ""},
        {MoveResult::Contact, 0x02, true, "CONTACT DETECTED"},
        {MoveResult::Contact, 0x00, true, ""},
        {MoveResult::Break, 0x04, true, "BREAK DETECTED"},
        {MoveResult::Break, 0x04, false, ""},  // a tensile tester's break is expected
        {MoveResult::HardLimit, 0x08, true, "HARD LIMIT"},
        {MoveResult::NotSafe, 0x10, true, "NOT SAFE TO MOVE"},
        {MoveResult::LoadTooHigh, 0x40, false, "NOT SAFE TO MOVE"},
        {MoveResult::LocalControl, 0x00, true, "DRIVE UNDER LOCAL CONTROL"},
    };
    for (const Case& c : cases) {
        // IsBendTest is set for each case. This is why the same Break bit reports on a bend tester
        // but not on a tensile one.
        WritableProgramGlobals().IsBendTest = c.bendTester;
        EXPECT_EQ(ReportFor(c.result, c.mask).heading, c.heading) << int(c.result);
    }
    EXPECT_EQ(ReportFor(MoveResult::LocalControl, 0).text,
              "Stepper motor drive is in local control mode");
}

TEST_F(MotorTest, BreaksAreCountedOnTheLabelUntilTheLastFiber) {
    // Setting the count to 3 here makes the rig load three fibers at the load move.
    Param.TestingCount = 3;
    // The closing move ends on contact, and that position becomes 0. The move to 10000 then opens
    // to where the fibers are loaded.
    ASSERT_EQ(Move(-200000, 5000, kStopWatchDisable, 0, "Zero"), MoveResult::Contact);
    Motor.MotorPosition = 0;
    ASSERT_EQ(Move(10000, 5000, 0, 0, "Load"), MoveResult::TargetReached);
    Motion.BreaksExpected = 3;
    Motor.BreaksCounted = 0;
    EXPECT_EQ(Move(-200000, 1000, kStopOnBreak, 0, "Break"), MoveResult::Break);
    EXPECT_EQ(Motor.BreaksCounted, 3);
    // The label starts at 0 of the expected count and goes up with each break. The move ends as a
    // Break only at the third.
    EXPECT_EQ(view.labels.first(), "Broken 0 of 3");
    EXPECT_EQ(view.labels.last(), "Broken 3 of 3");
}

TEST_F(MotorTest, RateProfileValues) {
    Param.MicronsPerStep = 0.5;
    Param.CoatingDiameter = 250;
    // Worked number: the angle 180 halves to 90°, whose sine is 1. So values[3] is (250 − 10) /
    // 0.5 = 480 steps.
    Param.GrooveAngle = 180;  // a flat faceplate: the offset is the coating alone
    Param.GrooveDepth = 10;
    const RateProfile strain = ComputeRateProfile(2, 20000, 1000);
    EXPECT_DOUBLE_EQ(strain.values[3], (250.0 - 10.0) / 0.5);
    // In the strain profile, values[1] and values[4] are zero. In the stress profile the initial
    // rate is positive.
    EXPECT_EQ(strain.values[1], 0);
    EXPECT_EQ(strain.values[4], 0);
    const RateProfile stress = ComputeRateProfile(1, 20000, 1000);
    EXPECT_GT(stress.initialRate, 0);
    EXPECT_DOUBLE_EQ(stress.values[4] * stress.values[5], stress.values[0]);  // √(A/B)·√(A·B) = A
    EXPECT_DOUBLE_EQ(stress.values[5] / stress.values[4], stress.values[1]);  // … / … = B
    // A probe answer of 0 is failed arithmetic: zeros, never infinities.
    for (double value : ComputeRateProfile(1, 20000, 0).values) EXPECT_TRUE(std::isfinite(value));
}

TEST_F(MotorTest, TheBreakSoundIsABeepOrAWaveOfTheSoundFolderOnly) {
    Param.BreakSound = "Beep";
    PlayBreakSound();
    // The path parts before the file name are dropped. Only chime.wav is joined to the program's
    // Sounds folder.
    Param.BreakSound = "../../elsewhere/chime.wav";
    PlayBreakSound();
    EXPECT_EQ(services.sound.calls,
              QStringList({"Beep", "Play " + Prog.AppPath + "/Sounds/chime.wav"}));
}

TEST_F(MotorTest, TheAlertRepeatsOnlyWhenRepeatSoundsAsksForIt) {
    struct Repeat : AlertRepeat {
        void Start(int ms) override { calls << QString("Start %1").arg(ms); }
        void Stop() override { calls << "Stop"; }
        QStringList calls;
    } repeat;
    Motion.Repeat = &repeat;
    Param.BreakSound = "Beep";
    // With RepeatSounds 0 the alert beeps once and starts no repeat. With 3 it beeps and starts a
    // repeat of 3000 ms (3 × 1000), and StopAlertSound stops it.
    Param.RepeatSounds = 0;
    AlertSound();
    Param.RepeatSounds = 3;
    AlertSound();
    StopAlertSound();
    EXPECT_EQ(services.sound.calls, QStringList({"Beep", "Beep"}));
    EXPECT_EQ(repeat.calls, QStringList({"Start 3000", "Stop"}));
}

}  // namespace

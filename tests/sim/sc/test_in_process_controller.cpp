// The simulated controller inside the program, on the program's clock: the
// program's own serial code reaches it, waits for its replies by letting the
// clock run, and it lives through exactly the time the program does.

#include <gtest/gtest.h>

#include "hw/ApTimer.h"
#include "hw/controller/RabbitStuff.h"
#include "support/ScVirtualFixture.h"

namespace {

namespace State = ControllerCodec::State;

class InProcessControllerTest : public ScVirtualFixture {
protected:
    // Polls every 300 ms of the program's clock until the state leaves Moving. value() throws if a
    // read gets no status.
    ControllerCodec::Status PollUntilStill() {
        ControllerCodec::Status status = RabbitStuff::ReadStatus().value();
        while (status.state == State::Moving) {
            ApTimer::WaitMs(300);
            status = RabbitStuff::ReadStatus().value();
        }
        return status;
    }
    // Ticks divided by ticks per second.
    double ClockSeconds() { return double(clock.Peek()) / double(clock.Frequency()); }
};

TEST_F(InProcessControllerTest, AMoveTakesTheProgramsTimeAndTheControllerAgrees) {
    const double start = ClockSeconds();
    // 36 000 steps at 10 steps/s: an hour of the program's time.
    RabbitStuff::Move(36000, 10, 0, 0);
    const ControllerCodec::Status status = PollUntilStill();
    EXPECT_EQ(status.state, State::TargetReached);
    EXPECT_EQ(status.position, 36000);
    const double elapsed = ClockSeconds() - start;
    // The margin of 0.5 s covers overshoot of up to one 300 ms poll.
    EXPECT_NEAR(elapsed, 3600, 0.5);
    // The controller's own clock ran with the program's.
    const double controllerSeconds = Sim([](ControllerModel& m) { return m.Time(); });
    EXPECT_NEAR(controllerSeconds, ClockSeconds(), 0.01);
}

TEST_F(InProcessControllerTest, FaultsOnTheLineCostTheProgramsTimeNotTheWallsAndAreSeen) {
    struct Case {
        const char* name;
        FaultPlan plan;
        bool readable;
    };
    FaultPlan silent;
    silent.silentReplies = 1;
    FaultPlan garbled;
    garbled.garbledReplies = 1;
    FaultPlan pieces;
    pieces.chunkSize = 3;
    pieces.chunkDelayMs = 20;
    FaultPlan late;
    late.replyDelayMs = 150;
    for (const Case& c : {Case{"silent", silent, false}, Case{"garbled", garbled, false},
                          Case{"in pieces", pieces, true}, Case{"late", late, true}}) {
        // Each fault plan applies to the one status read that follows.
        Faults(c.plan);
        const double before = ClockSeconds();
        const std::optional<ControllerCodec::Status> status = RabbitStuff::ReadStatus();
        EXPECT_EQ(status.has_value(), c.readable) << c.name;
        if (c.readable) {
            EXPECT_EQ(status->state, State::TargetReached) << c.name;
        }
        if (std::string(c.name) == "late") {
            // A late reply costs at least its 150 ms delay.
            EXPECT_GE(ClockSeconds() - before, 0.15) << c.name;
        }
        if (std::string(c.name) == "silent") {
            // A silent reply costs at least 2 s of waiting before the read gives up.
            EXPECT_GE(ClockSeconds() - before, 2.0) << "the time-out ran on the program's clock";
        }
        // With the faults cleared, the next read must succeed.
        Faults(FaultPlan{});
        // The next exchange is whole again.
        EXPECT_TRUE(RabbitStuff::ReadStatus().has_value()) << c.name;
    }
}

TEST_F(InProcessControllerTest, OneProgramHoldsTheLineAtATime) {
    std::unique_ptr<SerialLink> other = controller->MakeForCom(kControllerCom);
    ASSERT_TRUE(other);
    // The program's open port makes a second link on the same COM number busy. A different COM
    // number gets no link at all.
    EXPECT_EQ(other->Open(), SerialLink::OpenResult::Busy);
    EXPECT_EQ(controller->MakeForCom(2), nullptr);
    // Once the program closes its port, the other link can open.
    RabbitStuff::ClosePort();
    EXPECT_EQ(other->Open(), SerialLink::OpenResult::Ok);
    other->Close();
    // After the other link is closed, the device path opens as well.
    std::unique_ptr<SerialLink> byPath = controller->MakeForPath(InProcessController::DevicePath());
    ASSERT_TRUE(byPath);
    EXPECT_EQ(byPath->Open(), SerialLink::OpenResult::Ok);
}

TEST_F(InProcessControllerTest, TheOperatorWorksTheApparatusBetweenExchanges) {
    // Control answers with text fields. In local control, a move ends as LocalControl, and an
    // unknown line is answered with "error: ".
    EXPECT_TRUE(controller->Control("local on").contains("local=1"));
    RabbitStuff::Move(30000, 1000, 0, 0);
    EXPECT_EQ(PollUntilStill().state, State::LocalControl);
    EXPECT_TRUE(controller->Control("nonsense").startsWith("error: "));
    EXPECT_TRUE(controller->Control("local off").contains("local=0"));
    RabbitStuff::Move(3000, 1000, 0, 0);
    EXPECT_EQ(PollUntilStill().state, State::TargetReached);
}

}  // namespace

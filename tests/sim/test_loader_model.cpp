// The simulated loader's steppers and fiber path, driven byte by byte.

#include <gtest/gtest.h>

#include <vector>

#include "sim/LoaderModel.h"

namespace {

using Event = LoaderModel::Event;

// Raw patterns on motor 1, `times` writes round `cycle`.
void Write1(LoaderModel& model, const std::vector<uint8_t>& cycle, int times) {
    for (int i = 0; i < times; ++i) model.Write(cycle[size_t(i) % cycle.size()]);
}

// Both motors in wave drive, each with its own phase, as a correct driver
// steps them; the rotors rest at pattern 4 (phase -1) at power-up.
class Coils {
public:
    // `times` steps of the motors in `mask`, motor 1 and 2 in directions
    // `d1` and `d2` (+1 forward, -1 backward); the events the writes caused.
    std::vector<Event> Step(int times, int mask, int d1 = 1, int d2 = 1) {
        std::vector<Event> events;
        for (int i = 0; i < times; ++i) {
            if (mask & 1)
                held_[0] = Pattern(phase_[0] += d1);
            if (mask & 2)
                held_[1] = Pattern(phase_[1] += d2);
            if (const Event e = Write(); e != Event::None)
                events.push_back(e);
        }
        return events;
    }
    void Release(int mask) {
        if (mask & 1)
            held_[0] = 0;
        if (mask & 2)
            held_[1] = 0;
        Write();
    }
    LoaderModel model;

private:
    static uint8_t Pattern(int phase) {
        static constexpr uint8_t kWave[] = {8, 1, 2, 4};
        return kWave[((phase % 4) + 4) % 4];
    }
    Event Write() { return model.Write(uint8_t(held_[0] | (held_[1] << 4))); }
    int phase_[2] = {-1, -1};
    uint8_t held_[2] = {0, 0};
};

TEST(LoaderModel, TheRotorsFollowGoodSequencesAndLoseStepsOnBadOnes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> cycle;
        int writes;
        int halfSteps;
        int lost;
    };
    const std::vector<Case> cases = {
        {"wave drive forward", {8, 1, 2, 4}, 8, 16, 0},
        {"wave drive backward", {2, 1, 8, 4}, 8, -16, 0},
        // From the power-up detent (pattern 4) 12 is half a step forward.
        {"half steps forward", {12, 8, 9, 1, 3, 2, 6, 4}, 8, 8, 0},
        {"half steps backward", {6, 2, 3, 1, 9, 8, 12, 4}, 8, -8, 0},
        // 1 after 4: the coil opposite, the rotor cannot tell which way.
        {"wave order swapped", {1, 4}, 6, 0, 3},
        {"two opposite coils", {5}, 3, 0, 3},
        {"released", {0}, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoaderModel model;
        Write1(model, c.cycle, c.writes);
        EXPECT_EQ(model.HalfSteps(1), c.halfSteps);
        EXPECT_EQ(model.LostSteps(1), c.lost);
        EXPECT_EQ(model.HalfSteps(2), 0) << "motor 2 stays where it is";
    }
}

TEST(LoaderModel, AReleasedRotorKeepsItsDetentAndGoesOnFromIt) {
    Coils coils;
    coils.Step(3, 1);  // 8, 1, 2
    coils.Release(1);
    EXPECT_EQ(coils.model.HalfSteps(1), 6);
    coils.Step(1, 1);  // 4, the next of the sequence
    EXPECT_EQ(coils.model.HalfSteps(1), 8);
    EXPECT_DOUBLE_EQ(coils.model.Millimetres(1), 4 * 39.26990816987237 / 100);
    EXPECT_EQ(coils.model.LostSteps(1), 0);
}

TEST(LoaderModel, FeedTensionInsertPutsOneFiberInAndWithdrawDiscardTakesItOut) {
    Coils coils;
    LoaderModel& model = coils.model;
    // 50 mm together, then motor 1 released while motor 2 pulls 5 mm taut.
    EXPECT_TRUE(coils.Step(127, 3).empty());
    EXPECT_EQ(model.FiberStage(), LoaderModel::Stage::Threaded);
    coils.Release(1);
    EXPECT_TRUE(coils.Step(12, 2).empty());
    EXPECT_EQ(model.FiberStage(), LoaderModel::Stage::Tensioned);
    // Motor 1 pushes the fiber in against motor 2: one insertion, once.
    EXPECT_EQ(coils.Step(254, 1), std::vector<Event>{Event::FiberInserted});
    EXPECT_EQ(model.Inserts(), 1);
    EXPECT_NEAR(model.InsertedMm(), 254 * 39.26990816987237 / 100, 1e-9);

    // Motor 1 back, motor 2 on: the pieces come out; motor 2 alone discards.
    EXPECT_EQ(coils.Step(175, 3, -1, 1), std::vector<Event>{Event::FiberWithdrawn});
    EXPECT_EQ(model.Withdrawals(), 1);
    EXPECT_EQ(model.Discards(), 0);
    coils.Step(76, 2);
    EXPECT_EQ(model.Discards(), 1);
    EXPECT_EQ(model.FiberStage(), LoaderModel::Stage::Empty);
    EXPECT_EQ(model.LostSteps(1) + model.LostSteps(2), 0);
}

TEST(LoaderModel, APartialFeedOrATensionAgainstAHeldRollerInsertsNothing) {
    {
        Coils coils;
        coils.Step(90, 3);  // 35 mm: the tip never reaches the take-up rollers
        coils.Release(1);
        coils.Step(12, 2);
        EXPECT_TRUE(coils.Step(254, 1).empty());
        EXPECT_EQ(coils.model.Feeds(), 0);
    }
    {
        Coils coils;
        coils.Step(127, 3);
        coils.Step(12, 2);  // motor 1 still energised: nothing pulls taut
        EXPECT_EQ(coils.model.FiberStage(), LoaderModel::Stage::Threaded);
        EXPECT_TRUE(coils.Step(254, 1).empty());
        EXPECT_EQ(coils.model.Inserts(), 0);
        // Withdrawing a fiber that never went in takes nothing out of the rig.
        EXPECT_TRUE(coils.Step(175, 3, -1, 1).empty());
        EXPECT_EQ(coils.model.Withdrawals(), 1);
    }
}

}  // namespace

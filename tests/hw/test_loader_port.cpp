// The loader port through the direct drive on the simulated bend rig
// (virtual clock): the coil bytes of each step table and direction, and the
// timing of a jog.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hw/ApTimer.h"
#include "hw/LoaderPort.h"
#include "support/DirectDriveFixture.h"
#include "support/ProgramFixture.h"
#include "support/WatchedPort.h"

namespace {

class LoaderPortTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ApTimer::Initialise();
        BendRigConfig config;
        config.fibersPerLoad = [] { return 0; };  // nobody at the apparatus
        port = std::make_unique<WatchedPort>(clock, std::move(config));
        ASSERT_TRUE(ConnectDirectDrive(*port));
        LoaderInit(false);
        // Counts the writes made by SetUp, including LoaderInit's, so the jog test counts only its
        // own writes.
        initWrites = port->loaderWrites.size();
    }
    double Seconds() const { return double(clock.Peek()) / double(ApTimer::Frequency()); }
    LoaderModel& Model() { return port->Loader(); }

    std::unique_ptr<WatchedPort> port;
    size_t initWrites = 0;
};

// LoaderInit writes 0 three times. It starts both motors at phase 1 going forward, with a step
// period of 26.
TEST_F(LoaderPortTest, InitWritesAllCoilsOffThreeTimesAndDerivesTheStepTiming) {
    EXPECT_EQ(port->Values(), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_FLOAT_EQ(LoaderPort.LoaderStepLength, 0.39269909f);
    EXPECT_EQ(LoaderPort.LoaderStepPeriod, 26);
    EXPECT_EQ(LoaderPort.Phase[0], 1);
    EXPECT_EQ(LoaderPort.Phase[1], 1);
    EXPECT_TRUE(LoaderPort.Direction[0] && LoaderPort.Direction[1]);
}

// Eight single steps from phase 1, for each table, direction and motor. The
// other motor's coils are energised first and must come through untouched.
TEST_F(LoaderPortTest, EachTableStepsThroughItsPatternsInEitherDirectionOnEitherMotor) {
    struct Case {
        bool halfStep;
        bool direction;
        std::vector<uint8_t> patterns;
    };
    const std::vector<Case> cases = {
        {false, true, {8, 1, 2, 4, 8, 1, 2, 4}},
        {false, false, {2, 1, 8, 4, 2, 1, 8, 4}},
        {true, true, {8, 9, 1, 3, 2, 6, 4, 12}},
        {true, false, {4, 6, 2, 3, 1, 9, 8, 12}},
    };
    for (const Case& c : cases) {
        for (int motor : {kLoaderMotor1, kLoaderMotor2}) {
            SCOPED_TRACE(testing::Message() << "half step " << c.halfStep << ", direction "
                                            << c.direction << ", motor " << motor);
            // Re-initialised for each case, so every run starts from phase 1 on that case's table.
            LoaderInit(c.halfStep);
            const int other = motor == kLoaderMotor1 ? kLoaderMotor2 : kLoaderMotor1;
            // One step of the other motor energises its coils, and those bits must appear in every
            // later byte. Motor 1 owns the low nibble and motor 2 the high nibble.
            LoaderStep(other);
            const uint8_t otherBits = LoaderPort.LoaderOutput;
            LoaderPort.Direction = {c.direction, c.direction};
            const size_t from = port->loaderWrites.size();
            // A full-step table has four one-coil patterns, and a half-step table has eight that
            // mix one and two coils. Eight steps are therefore two cycles or one cycle, and each
            // run ends back at phase 1.
            for (int i = 0; i < 8; ++i) LoaderStep(motor);
            std::vector<uint8_t> expected;
            for (uint8_t p : c.patterns)
                expected.push_back(uint8_t(otherBits | (motor == kLoaderMotor1 ? p : p << 4)));
            EXPECT_EQ(port->Values(from), expected);
            EXPECT_EQ(LoaderPort.Phase[motor - 1], 1);
        }
    }
}

TEST_F(LoaderPortTest, ANegativeJogRunsBackwardAtOneMillisecondAndWritesBack) {
    int32_t steps = -10;
    int16_t period = 0;
    const double start = Seconds();
    // A negative count turns both directions backward and is written back as 10. A period of 0
    // comes back as 1 ms, so ten writes take about 10 ms.
    LoaderJog(steps, period, kLoaderMotor1);  // no automatic run needed
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(period, 1);
    EXPECT_FALSE(LoaderPort.Direction[0]);
    EXPECT_FALSE(LoaderPort.Direction[1]);
    EXPECT_EQ(port->loaderWrites.size() - initWrites, 10u);
    EXPECT_NEAR(Seconds() - start, 0.010, 0.0005);
    // The model counts half steps, two for each full step here, and negative when going backward.
    EXPECT_EQ(Model().HalfSteps(1), -20);
    EXPECT_EQ(Model().HalfSteps(2), 0);
    EXPECT_EQ(Model().LostSteps(1), 0);
}

}  // namespace

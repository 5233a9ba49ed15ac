// The load cell through the program's own serial code on a pseudo-terminal,
// against the simulated controller's load cells, whose true slope, offset
// and noise are known here.

#include <gtest/gtest.h>

#include <cmath>

#include "loadcell/CalibrationCommands.h"
#include "loadcell/LoadAdc.h"
#include "params/NumberText.h"
#include "params/Parameters.h"
#include "startup/ControllerSilencePrompt.h"
#include "support/ScPtyFixture.h"

using namespace loadADC;
using namespace CalibrationCommands;

namespace {

constexpr int kCancel = 1;
constexpr int kRetry = 2;

double Field(const QString& text) {
    double value = NAN;
    IsNumeric(text, &value);
    return value;
}

class LoadCellSimTest : public ScPtyFixture {
protected:
    void SetUp() override {
        ScPtyFixture::SetUp();
        StartAs(ProgramKind::Kortel);
        ApTimer::Initialise();
        ControllerConfig config = Config(RigMode::Tensile, 7);
        // Each status request lets 0.3 s of converter samples pass: every
        // reading is of fresh samples, and the run repeats exactly.
        config.virtualStep = 0.3;
        truth = config.rig;
        StartSimulator(config);
        Connect();
        RabbitGlobals.Found = true;
        LoadCalibrations();
    }

    void Hang(double kg, int channel = -1) {
        Sim([&](ControllerModel& m) { m.Rig().Hang(kg * kGravity, channel); });
    }

    // Hangs each mass in turn and takes its point as the person would.
    void TakePoints(const std::vector<double>& kilograms) {
        for (double kg : kilograms) {
            Hang(kg);
            ASSERT_TRUE(AddPointCommand(QString::number(kg))) << dialogs.Transcript().toStdString();
        }
    }

    RigConstants truth;
};

TEST_F(LoadCellSimTest, CalibrationRecoversTheTrueLine) {
    PointsWindowLoad();
    TakePoints({0, 0.5, 1, 2, 3, 4, 5});
    const CalibrationRecord& fit = LoadCell.NewCalibration;
    const LoadCellTruth& cell = truth.cells[0];
    const double m = Field(fit.m), dm = Field(fit.dm), c = Field(fit.c), dc = Field(fit.dc);
    EXPECT_LT(std::abs(m - cell.slope), 2 * dm) << "m=" << m << " dm=" << dm;
    EXPECT_LT(std::abs(c - cell.offset), 2 * dc) << "c=" << c << " dc=" << dc;
    // The errors are those of 256-sample readings, not of single samples.
    EXPECT_LT(dm, 0.05);
    EXPECT_GT(dm, 0);

    dialogs.Expect("USE NEW CALIBRATION", Mb::Yes);
    PointsWindowUnload(true);
    ASSERT_TRUE(IsCalibrated(ActiveRecord()));
    EXPECT_EQ(MainWindowMayClose(), MainWindowLeave::Close);
    EXPECT_EQ(settings.Get("KORTEL", "CalibrationData0", ""), CalibrationToText(ActiveRecord()));

    // The live load of a mass the fit has not seen.
    Hang(1.5);
    EXPECT_NEAR(ReadLoad().value(), 1.5 * kGravity, 0.02);
    EXPECT_NEAR(Load2Signal(1.5 * kGravity), cell.slope * 1.5 * kGravity + cell.offset, 1.0);
    EXPECT_TRUE(StatusLoadText().startsWith("Load: 14.7")) << StatusLoadText().toStdString();
}

TEST_F(LoadCellSimTest, EachChannelReadsItsOwnCell) {
    for (int channel = 0; channel < 3; ++channel) {
        Hang(0, 0);
        Hang(0, 1);
        Hang(0, 2);
        Hang(2, channel);
        SelectChannel(channel);
        EXPECT_EQ(LoadCell.SamplesPerReading, 256);
        const LoadCellTruth& cell = truth.cells[size_t(channel)];
        EXPECT_NEAR(ReadSignal().value(), cell.slope * 2 * kGravity + cell.offset, 0.5)
            << "channel " << channel;
    }
}

TEST_F(LoadCellSimTest, ZeroingFollowsADriftingZero) {
    PointsWindowLoad();
    TakePoints({0, 1, 2});
    dialogs.Expect("USE NEW CALIBRATION", Mb::Yes);
    PointsWindowUnload(true);

    Hang(0);
    Sim([](ControllerModel& m) { m.Rig().SetZeroDrift(10, m.Time()); });
    for (int i = 0; i < 10; ++i) ReadSignal();  // 3 s: 30 au of drift
    const float drifted = ReadLoad().value();
    EXPECT_GT(drifted, 25 / truth.cells[0].slope) << "the drift shows as load";

    Sim([](ControllerModel& m) { m.Rig().SetZeroDrift(0, m.Time()); });
    dialogs.Expect("Are you sure you want to change the calibration?", Mb::Yes);
    ASSERT_TRUE(ForceZeroCommand());
    EXPECT_EQ(dialogs.Last().style, Mb::YesNo | Mb::Question | Mb::DefaultButton2);
    EXPECT_NEAR(ReadLoad().value(), 0, 0.01);
    // The intercept shown is the signal at zeroing.
    const float signal = ReadSignal().value();
    const QString described = DescribeCalibration(ActiveRecord());
    const qsizetype at = described.indexOf("intercept ") + 10;
    EXPECT_NEAR(described.mid(at, described.indexOf(' ', at) - at).toDouble(), signal, 0.3)
        << described.toStdString();

    // Answering No changes nothing.
    const QString before = CalibrationToText(ActiveRecord());
    dialogs.Expect("Are you sure you want to change the calibration?", Mb::No);
    EXPECT_FALSE(ForceZeroCommand());
    EXPECT_EQ(CalibrationToText(ActiveRecord()), before);
}

TEST_F(LoadCellSimTest, ATimeOutDuringAReadingNeverBecomesAPoint) {
    PointsWindowLoad();
    TakePoints({0, 1});
    Hang(2);
    FaultPlan plan;
    plan.silentReplies = 1;
    Faults(plan);
    // Nobody to ask: the reading is missing, and the person is told so.
    dialogs.Expect("No load reading came from the System Controller - the point was not added.");
    EXPECT_FALSE(AddPointCommand("2"));
    EXPECT_EQ(dialogs.Last().title, "CALIBRATION POINTS");
    EXPECT_EQ(LoadCell.Points.size(), 2u);

    // The program asks the person. Retry: the reading is asked again and the
    // point is the true one.
    AskThePersonWhenTheControllerIsSilent();
    Faults(plan);
    dialogs.Expect("COMMUNICATIONS TIMEOUT", kRetry);
    ASSERT_TRUE(AddPointCommand("2"));
    EXPECT_NEAR(LoadCell.Points.back().signal,
                truth.cells[0].slope * 2 * kGravity + truth.cells[0].offset, 0.5);

    // Giving up ends the program; the stored calibration is untouched.
    settings.Set("KORTEL", "CalibrationData0", "\"old\",0,30,0.1,100,0.5,1,1,1,0");
    const QString stored = settings.Get("KORTEL", "CalibrationData0", "");
    const QString record = CalibrationToText(ActiveRecord());
    Faults(plan);
    dialogs.Expect("COMMUNICATIONS TIMEOUT", kCancel)
        .Expect("Are you sure you want to terminate KORTEL", Mb::Yes);
    EXPECT_THROW(AddPointCommand("3"), ProgramEnded);
    EXPECT_EQ(LoadCell.Points.size(), 3u);
    EXPECT_EQ(settings.Get("KORTEL", "CalibrationData0", ""), stored);
    EXPECT_EQ(CalibrationToText(ActiveRecord()), record);
}

}  // namespace

// The force-versus-position record of a strip pull, uploaded from the
// simulated controller on a pseudo-terminal with the progress window, the
// loads in newtons by the active channel's calibration.

#include <gtest/gtest.h>

#include "loadcell/ForcePositionUpload.h"
#include "loadcell/LoadAdc.h"
#include "params/Parameters.h"
#include "support/ScPtyFixture.h"

namespace {

class ForcePositionUploadTest : public ScPtyFixture {
protected:
    void SetUp() override {
        ScPtyFixture::SetUp();
        StartAs(ProgramKind::Mavek);
        ApTimer::Initialise();
        ControllerConfig config = Config(RigMode::Strip);
        config.rig.leadIn = 0;  // the stripper bites at once
        StartSimulator(config);
        Connect();
        RabbitGlobals.Found = true;
        // The rig's load cell: 35 au per newton over 150 au.
        ASSERT_TRUE(
            loadADC::TextToCalibration("\"strip\",0,35,0.1,150,0.5,1,1,1,0", LoadCell.Records[0]));
        Param.ADchannel = 0;
        Param.MicronsPerStep = 1;
    }

    // A 3 mm pull with 32 samples to a reading.
    void Pull() {
        RabbitStuff::SetupLoadAcquisition(0, 32, 602, 0x0FFA);
        LoadCell.SamplesPerReading = 32;
        RabbitStuff::SetPosition(0);
        Sim([](ControllerModel& m) { m.Rig().SetTruePosition(3000); });
        RabbitStuff::Move(3000, 20000, 0, 0);
        ASSERT_EQ(WaitForMoveEnd().state, 0);
    }
};

TEST_F(ForcePositionUploadTest, UploadTurnsRecordsIntoForceAndPositionWithItsProgressWindow) {
    Pull();
    Param.DebugMode = true;
    dialogs.Expect("30 loads recorded");
    ASSERT_EQ(loadADC::UploadForcePosition(), 30);
    ASSERT_EQ(RabbitGlobals.ForcePosition.size(), 30u);
    EXPECT_FLOAT_EQ(RabbitGlobals.ForcePosition.back(), 3.0f);
    // The coating strips at about 2 N once the first half millimetre is past.
    EXPECT_NEAR(RabbitGlobals.ForceLoad[10], 2.0, 0.6);
    EXPECT_TRUE(dialogs.statusLog.contains(
        "ShowProgress[]: Uploading Force vs. Position Data\rfrom the System Controller (0..154)"));
    EXPECT_EQ(dialogs.statusLog.last(), "ProgressDone");
}

// Outside debug mode the count is not shown; nothing recorded uploads
// nothing and shows no progress window.
TEST_F(ForcePositionUploadTest, NothingRecordedUploadsNothingAndShowsNothing) {
    EXPECT_EQ(loadADC::UploadForcePosition(), 0);
    EXPECT_TRUE(RabbitGlobals.ForcePositionText.isEmpty());
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
    EXPECT_TRUE(dialogs.statusLog.isEmpty()) << dialogs.statusLog.join("\n").toStdString();
}

}  // namespace

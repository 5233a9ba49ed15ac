// Exchanges with the System Controller over a real pseudo-terminal: replies
// that come in pieces, late, garbled, short or after line noise.

#include <gtest/gtest.h>

#include "hw/controller/RabbitStuff.h"
#include "support/ScPtyFixture.h"

namespace {

const char kTimeout[] = "COMMUNICATIONS TIMEOUT";
constexpr int kCancel = 1;
constexpr int kRetry = 2;

class RabbitLinkTest : public ScPtyFixture {
protected:
    void SetUp() override {
        ScPtyFixture::SetUp();
        Connect();
        RabbitStuff::SetPosition(-302);
    }
};

TEST_F(RabbitLinkTest, ReplyInChunksIsAcceptedWhenTheLastChunkCompletesIt) {
    FaultPlan plan;
    plan.replyDelayMs = 300;
    plan.chunkSize = 3;
    plan.chunkDelayMs = 150;
    Faults(plan);
    const ControllerCodec::Status status = RabbitStuff::ReadStatus().value();
    EXPECT_EQ(status.position, -302);
    EXPECT_EQ(status.state, 0);
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
}

TEST_F(RabbitLinkTest, APauseOfTwoSecondsBetweenChunksIsATimeout) {
    FaultPlan plan;
    plan.chunkSize = 6;
    plan.chunkDelayMs = 2100;
    Faults(plan);
    dialogs.Expect("Short string (6 of 12)", kCancel)
        .Expect("Are you sure you want to terminate BIVANE Pro", Mb::Yes);
    EXPECT_THROW(RabbitStuff::ReadStatus(), ProgramEnded);
}

// Every byte restarts the silence timer; a device that keeps chattering but
// never sends the reply still runs into the exchange's overall limit.
TEST_F(RabbitLinkTest, ADeviceThatStreamsWithoutEverReplyingTimesOut) {
    FaultPlan plan;
    plan.noise = QByteArray(400, '~');  // 400 bytes, 50 ms apart: 20 s of chatter
    plan.chunkSize = 1;
    plan.chunkDelayMs = 50;
    Faults(plan);
    dialogs.Expect(kTimeout, kCancel)
        .Expect("Are you sure you want to terminate BIVANE Pro", Mb::Yes);
    EXPECT_THROW(RabbitStuff::ReadStatus(), ProgramEnded);
    EXPECT_EQ(dialogs.shown[0].text,
              "Communications with System Controller timed out during \"PutGet ?\". Check "
              "that the System Controller is functioning and connected to the PC.");
}

TEST_F(RabbitLinkTest, ADeviceThatDisappearsIsReportedNotFatal) {
    server.reset();  // the adapter is pulled out
    dialogs.Expect(kTimeout, kCancel).Expect("Are you sure you want to terminate", Mb::Yes);
    EXPECT_THROW(RabbitStuff::ReadStatus(), ProgramEnded);
    EXPECT_FALSE(RabbitGlobals.Port);
}

TEST_F(RabbitLinkTest, BlanksInsideAChunkedReplyAreNotCountedAsData) {
    FaultPlan plan;
    plan.scripted['?'] = "0B 0000 0010\r\n 02";
    plan.chunkSize = 4;
    plan.chunkDelayMs = 60;
    Faults(plan);
    const ControllerCodec::Status status = RabbitStuff::ReadStatus().value();
    EXPECT_EQ(status.state, 11);
    EXPECT_EQ(status.position, 16);
    EXPECT_EQ(status.breaks, 2);
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
}

TEST_F(RabbitLinkTest, NoiseBeforeTheEchoIsDropped) {
    FaultPlan plan;
    plan.noise = QByteArray("#~\x00\xFF\r\n 12", 9);
    Faults(plan);
    EXPECT_EQ(RabbitStuff::ReadStatus()->position, -302);
    EXPECT_EQ(RabbitStuff::ReadInputPort(), 0);
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
}

TEST_F(RabbitLinkTest, SilenceTimesOutAndRetryStopsTheControllerAndAsksAgain) {
    FaultPlan plan;
    plan.silentReplies = 1;
    Faults(plan);
    dialogs.Expect(kTimeout, kRetry);
    EXPECT_EQ(RabbitStuff::ReadStatus()->position, -302);
    EXPECT_EQ(dialogs.Last().text,
              "Communications with System Controller timed out during \"PutGet ?\". Check that "
              "the System Controller is functioning and connected to the PC.");
    EXPECT_EQ(dialogs.Last().buttons, QStringList({"&Cancel", "&Retry"}));
    // Retry emptied the output and sent two stops, then the request again.
    EXPECT_TRUE(server->Received().endsWith("?\r\r!\r!\r\r?\r"))
        << server->Received().toStdString();
}

TEST_F(RabbitLinkTest, CancelAsksWhetherToEndAndYesEndsTheProgram) {
    FaultPlan plan;
    plan.silentReplies = -1;
    Faults(plan);
    dialogs.Expect(kTimeout, kCancel)
        .Expect("Are you sure you want to terminate BIVANE Pro", Mb::No)
        .Expect(kTimeout, kCancel)
        .Expect("Are you sure you want to terminate BIVANE Pro", Mb::Yes);
    EXPECT_THROW(RabbitStuff::ReadStatus(), ProgramEnded);
    EXPECT_EQ(services.process.unloads, 1);
    EXPECT_FALSE(RabbitGlobals.CommandInProgress);
}

TEST_F(RabbitLinkTest, ShortReplyNamesTheCountsAndIsAskedAgain) {
    FaultPlan plan;
    plan.shortReplies = 1;
    Faults(plan);
    dialogs.Expect("Short string (12 of 12)", kRetry);
    EXPECT_EQ(RabbitStuff::ReadStatus()->position, -302);
}

TEST_F(RabbitLinkTest, BadHexIsReportedAndTheExchangeStillReturns) {
    FaultPlan plan;
    plan.garbledReplies = 1;
    Faults(plan);
    dialogs.Expect("\"Bad hex\"", kRetry).Expect("?G0FFFFFED200");
    const ControllerCodec::Status status = RabbitStuff::ReadStatus().value();
    EXPECT_EQ(status.state, 0);  // "G0" holds no digit before the G
    EXPECT_EQ(status.position, -302);
    EXPECT_EQ(dialogs.Last().kind, "MsgBox");
}

TEST_F(RabbitLinkTest, FourDigitFieldsAreSigned) {
    FaultPlan plan;
    plan.scripted['z'] = "8000FFFF";
    plan.scripted['R'] = "FF";
    Faults(plan);
    const ControllerCodec::RecordCount count = RabbitStuff::ReadRecordCount().value();
    EXPECT_EQ(count.loads, -32768);
    EXPECT_EQ(count.spacing, -1);
    EXPECT_EQ(RabbitStuff::ReadInputPort(), 0xFF);
    // A negative count uploads nothing and sends no "Z".
    EXPECT_EQ(RabbitStuff::UploadForcePosition(1, [](double s) { return s; }), 0);
    EXPECT_FALSE(server->Received().contains("Z\r"));
}

TEST_F(RabbitLinkTest, CommandsReachTheController) {
    Param.Noisy = false;
    Param.ReverseSense = true;
    RabbitStuff::SendSwitches();
    RabbitStuff::WriteOutputPort(0x06);
    RabbitStuff::WriteLoaderPort(0x0C);
    EXPECT_FLOAT_EQ(RabbitStuff::RateProbe(1000).value(), float(ControllerModel::kProfileClock));
    EXPECT_EQ(Sim([](ControllerModel& m) { return m.Switches(); }), "1101");
    EXPECT_EQ(Sim([](ControllerModel& m) { return m.OutputByte(); }), 0x06);
    EXPECT_EQ(Sim([](ControllerModel& m) { return m.LoaderByte(); }), 0x0C);
    EXPECT_FALSE(RabbitStuff::CommandInProgress());
}

TEST_F(RabbitLinkTest, RecordedBreaksComeBackWithTheirMilliseconds) {
    StartSimulator(Config(RigMode::Bend, 3));  // two fibers of clearly different strengths
    Connect();
    Sim([](ControllerModel& m) { m.Rig().SetTruePosition(3000); });
    RabbitStuff::SendSwitches();  // a bend tester
    RabbitStuff::SetPosition(3000);
    RabbitStuff::Move(0, 5000, 0x04, 2);
    const ControllerCodec::Status status = WaitForMoveEnd();
    ASSERT_EQ(status.state, 3);
    ASSERT_EQ(status.breaks, 2);
    ASSERT_EQ(RabbitStuff::ReadRecordedBreaks(), 2);
    EXPECT_GT(RabbitGlobals.BreakPosition[1], RabbitGlobals.BreakPosition[2]);
    EXPECT_GT(RabbitGlobals.BreakPosition[2], 353);  // the fibers break before they are crushed
    EXPECT_GT(RabbitGlobals.BreakTime[1], 0);
    EXPECT_LE(RabbitGlobals.BreakTime[1], RabbitGlobals.BreakTime[2]);
    // Closing at 5000 steps/s: the time of a break follows from its position.
    EXPECT_NEAR(RabbitGlobals.BreakTime[2], (3000 - RabbitGlobals.BreakPosition[2]) / 5.0, 3);
}

TEST_F(RabbitLinkTest, UploadTurnsRecordsIntoForceAndPosition) {
    StartSimulator(Config(RigMode::Strip));
    Connect();
    Param.MicronsPerStep = 1;
    RabbitStuff::SetupLoadAcquisition(0, 32, 602, 0x0FFA);
    RabbitStuff::SetPosition(0);
    Sim([](ControllerModel& m) { m.Rig().SetTruePosition(3000); });
    RabbitStuff::Move(3000, 20000, 0, 0);
    ASSERT_EQ(WaitForMoveEnd().state, 0);
    Prog.DebugMode = true;
    dialogs.Expect("30 loads recorded");
    // The rig's load cell: 35 au per newton over 150 au.
    const int count =
        RabbitStuff::UploadForcePosition(32, [](double signal) { return (signal - 150) / 35; });
    ASSERT_EQ(count, 30);
    ASSERT_EQ(RabbitGlobals.ForcePosition.size(), 30u);
    EXPECT_FLOAT_EQ(RabbitGlobals.ForcePosition.front(), 0.1f);
    EXPECT_FLOAT_EQ(RabbitGlobals.ForcePosition.back(), 3.0f);
    // The coating strips at about 2 N once the first half millimetre is past.
    EXPECT_NEAR(RabbitGlobals.ForceLoad[10], 2.0, 0.6);
    EXPECT_TRUE(RabbitGlobals.ForcePositionText.startsWith("position (mm)\tload (N)\r\n0.1\t"));
    EXPECT_EQ(RabbitGlobals.ForcePositionText.count("\r\n"), 31);
    EXPECT_TRUE(dialogs.statusLog.contains(
        "ShowProgress[]: Uploading Force vs. Position Data\rfrom the System Controller (0..154)"));
}

}  // namespace

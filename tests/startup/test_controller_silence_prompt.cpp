// What the person is asked when an exchange with the System Controller on a
// real pseudo-terminal times out, comes short or garbled: Retry, or end the
// program.

#include <gtest/gtest.h>

#include "hw/controller/RabbitStuff.h"
#include "startup/ControllerSilencePrompt.h"
#include "support/ScPtyFixture.h"

namespace {

const char kTimeout[] = "COMMUNICATIONS TIMEOUT";
constexpr int kCancel = 1;
constexpr int kRetry = 2;

class ControllerSilencePromptTest : public ScPtyFixture {
protected:
    void SetUp() override {
        ScPtyFixture::SetUp();
        AskThePersonWhenTheControllerIsSilent();
        Connect();
        RabbitStuff::SetPosition(-302);
    }
};

TEST_F(ControllerSilencePromptTest, APauseOfTwoSecondsBetweenChunksIsATimeout) {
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
TEST_F(ControllerSilencePromptTest, ADeviceThatStreamsWithoutEverReplyingTimesOut) {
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

TEST_F(ControllerSilencePromptTest, ADeviceThatDisappearsIsReportedNotFatal) {
    server.reset();  // the adapter is pulled out
    dialogs.Expect(kTimeout, kCancel).Expect("Are you sure you want to terminate", Mb::Yes);
    EXPECT_THROW(RabbitStuff::ReadStatus(), ProgramEnded);
    EXPECT_FALSE(RabbitGlobals.Port);
}

TEST_F(ControllerSilencePromptTest, SilenceTimesOutAndRetryStopsTheControllerAndAsksAgain) {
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

TEST_F(ControllerSilencePromptTest, CancelAsksWhetherToEndAndYesEndsTheProgram) {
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

TEST_F(ControllerSilencePromptTest, ShortReplyNamesTheCountsAndIsAskedAgain) {
    FaultPlan plan;
    plan.shortReplies = 1;
    Faults(plan);
    dialogs.Expect("Short string (12 of 12)", kRetry);
    EXPECT_EQ(RabbitStuff::ReadStatus()->position, -302);
}

TEST_F(ControllerSilencePromptTest, BadHexIsReportedAndTheExchangeStillReturns) {
    FaultPlan plan;
    plan.garbledReplies = 1;
    Faults(plan);
    dialogs.Expect("\"Bad hex\"", kRetry).Expect("?G0FFFFFED200");
    const ControllerCodec::Status status = RabbitStuff::ReadStatus().value();
    EXPECT_EQ(status.state, 0);  // "G0" holds no digit before the G
    EXPECT_EQ(status.position, -302);
    EXPECT_EQ(dialogs.Last().kind, "MsgBox");
}

// A run with nobody at the computer: the exchange is retried as often as the
// limit allows, then given up with a message that says so, whether the
// controller falls silent or its device goes away. Until the controller
// answers again, the exchanges after it are given up at their first trouble.
class UnattendedSilenceTest : public ScPtyFixture {
protected:
    void SetUp() override {
        ScPtyFixture::SetUp();
        GiveUpControllerExchangesAfter(1);
        AskThePersonWhenTheControllerIsSilent();
        Connect();
    }
    void TearDown() override {
        GiveUpControllerExchangesAfter(ControllerSilencePrompt::kRetryForEver);
        AskThePersonWhenTheControllerIsSilent();
        ScPtyFixture::TearDown();
    }
};

TEST_F(UnattendedSilenceTest, AnExchangeIsGivenUpAfterItsRetries) {
    for (const bool deviceGoes : {false, true}) {
        SCOPED_TRACE(deviceGoes ? "device gone" : "silent controller");
        if (deviceGoes) {
            server.reset();
        } else {
            FaultPlan plan;
            plan.silentReplies = -1;
            Faults(plan);
        }
        dialogs.Expect(kTimeout, kRetry).Expect("Given up after 1 retry.");
        EXPECT_FALSE(RabbitStuff::ReadStatus());
        EXPECT_FALSE(RabbitGlobals.CommandInProgress);
        ASSERT_EQ(dialogs.shown.size(), 2u) << dialogs.Transcript().toStdString();
        EXPECT_EQ(dialogs.shown[1].title, kTimeout);
        dialogs.shown.clear();
        dialogs.Expect("has not answered since");
        EXPECT_FALSE(RabbitStuff::ReadStatus());
        EXPECT_EQ(dialogs.shown.size(), 1u) << dialogs.Transcript().toStdString();
        dialogs.shown.clear();
        if (!deviceGoes) {
            // Answering again earns the next trouble its retries back.
            Faults(FaultPlan{});
            ASSERT_TRUE(RabbitStuff::ReadStatus());
            FaultPlan once;
            once.silentReplies = 1;
            Faults(once);
            dialogs.Expect(kTimeout, kRetry);
            EXPECT_TRUE(RabbitStuff::ReadStatus());
            dialogs.shown.clear();
        }
    }
}

}  // namespace

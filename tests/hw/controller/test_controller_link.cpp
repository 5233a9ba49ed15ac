// Exchanges with the System Controller over a real pseudo-terminal: replies
// that come in pieces, late, garbled, short or after line noise, and what
// the exchange does with the handler that hears of its trouble.

#include <gtest/gtest.h>

#include "hw/controller/RabbitStuff.h"
#include "support/ScPtyFixture.h"

namespace {

// Hears of every trouble and answers each the same way.
class ScriptedSilence : public ControllerSilence {
public:
    explicit ScriptedSilence(Choice answer) : answer(answer) {}
    Choice Silent(const QString& operation, int) override {
        heard << operation;
        return answer;
    }
    void ShowGarbledReply(const QByteArray& reply) override { garbled << reply; }
    Choice answer;
    QStringList heard;
    QList<QByteArray> garbled;
};

// Counts how often the exchange looks at the line and how often it sleeps.
class CountingLink : public SerialLink {
public:
    explicit CountingLink(std::unique_ptr<SerialLink> inner) : inner_(std::move(inner)) {}
    OpenResult Open() override { return inner_->Open(); }
    void Close() override { inner_->Close(); }
    bool IsOpen() override { return inner_->IsOpen(); }
    QString DeviceName() const override { return inner_->DeviceName(); }
    bool Write(const QByteArray& bytes) override { return inner_->Write(bytes); }
    int BytesWaiting() override { return inner_->BytesWaiting(); }
    QByteArray ReadAll() override {
        ++reads;
        return inner_->ReadAll();
    }
    bool WaitForInput(int milliseconds) override {
        ++waits;
        return inner_->WaitForInput(milliseconds);
    }
    int OutputQueued() override { return inner_->OutputQueued(); }
    void DiscardOutput() override { inner_->DiscardOutput(); }
    void DiscardInput() override { inner_->DiscardInput(); }
    int reads = 0;
    int waits = 0;

private:
    std::unique_ptr<SerialLink> inner_;
};

class ControllerLinkTest : public ScPtyFixture {
protected:
    void SetUp() override {
        ScPtyFixture::SetUp();
        Connect();
        RabbitStuff::SetPosition(-302);
    }
};

TEST_F(ControllerLinkTest, ReplyInChunksIsAcceptedWhenTheLastChunkCompletesIt) {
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

TEST_F(ControllerLinkTest, BlanksInsideAChunkedReplyAreNotCountedAsData) {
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

TEST_F(ControllerLinkTest, NoiseBeforeTheEchoIsDropped) {
    FaultPlan plan;
    plan.noise = QByteArray("#~\x00\xFF\r\n 12", 9);
    Faults(plan);
    EXPECT_EQ(RabbitStuff::ReadStatus()->position, -302);
    EXPECT_EQ(RabbitStuff::ReadInputPort(), 0);
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
}

TEST_F(ControllerLinkTest, FourDigitFieldsAreSigned) {
    FaultPlan plan;
    plan.scripted['z'] = "8000FFFF";
    plan.scripted['R'] = "FF";
    Faults(plan);
    const ControllerCodec::RecordCount count = RabbitStuff::ReadRecordCount().value();
    EXPECT_EQ(count.loads, -32768);
    EXPECT_EQ(count.spacing, -1);
    EXPECT_EQ(RabbitStuff::ReadInputPort(), 0xFF);
    // A negative count uploads nothing and sends no "Z".
    EXPECT_EQ(RabbitStuff::UploadForcePosition(count.loads, 1, [](double s) { return s; }), 0);
    EXPECT_FALSE(server->Received().contains("Z\r"));
}

TEST_F(ControllerLinkTest, CommandsReachTheController) {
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

TEST_F(ControllerLinkTest, RecordedBreaksComeBackWithTheirMilliseconds) {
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

TEST_F(ControllerLinkTest, UploadTurnsRecordsIntoForceAndPosition) {
    ControllerConfig config = Config(RigMode::Strip);
    config.rig.leadIn = 0;  // the stripper bites at once
    StartSimulator(config);
    Connect();
    Param.MicronsPerStep = 1;
    RabbitStuff::SetupLoadAcquisition(0, 32, 602, 0x0FFA);
    RabbitStuff::SetPosition(0);
    Sim([](ControllerModel& m) { m.Rig().SetTruePosition(3000); });
    RabbitStuff::Move(3000, 20000, 0, 0);
    ASSERT_EQ(WaitForMoveEnd().state, 0);
    const int recorded = RabbitStuff::ReadRecordCount().value().loads;
    // The rig's load cell: 35 au per newton over 150 au.
    const int count = RabbitStuff::UploadForcePosition(
        recorded, 32, [](double signal) { return (signal - 150) / 35; });
    ASSERT_EQ(count, 30);
    ASSERT_EQ(RabbitGlobals.ForcePosition.size(), 30u);
    EXPECT_FLOAT_EQ(RabbitGlobals.ForcePosition.front(), 0.1f);
    EXPECT_FLOAT_EQ(RabbitGlobals.ForcePosition.back(), 3.0f);
    // The coating strips at about 2 N once the first half millimetre is past.
    EXPECT_NEAR(RabbitGlobals.ForceLoad[10], 2.0, 0.6);
    EXPECT_TRUE(RabbitGlobals.ForcePositionText.startsWith("position (mm)\tload (N)\r\n0.1\t"));
    EXPECT_EQ(RabbitGlobals.ForcePositionText.count("\r\n"), 31);
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
}

// Without a handler, or with one that gives up, a silent controller's
// exchange returns nothing: no dialog, no made-up reply, no stop sent.
TEST_F(ControllerLinkTest, ASilentControllerGivesNoAnswerUnlessTheHandlerRetries) {
    ScriptedSilence givesUp(ControllerSilence::Choice::GiveUp);
    for (ScriptedSilence* handler : {static_cast<ScriptedSilence*>(nullptr), &givesUp}) {
        FaultPlan plan;
        plan.silentReplies = -1;
        Faults(plan);
        RabbitGlobals.OnSilence = handler;
        EXPECT_FALSE(RabbitStuff::ReadStatus());
        EXPECT_FALSE(RabbitStuff::CommandInProgress());
        EXPECT_FALSE(server->Received().contains("!"));
    }
    EXPECT_EQ(givesUp.heard, QStringList({"PutGet ?"}));
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
}

// Each kind of trouble reaches the handler under its own name; Retry stops
// the controller and the exchange ends with the true reply (bad hex: with
// the garbled one, shown first).
TEST_F(ControllerLinkTest, TheHandlerHearsEachTroubleAndRetryCarriesOn) {
    struct Case {
        const char* name;
        FaultPlan plan;
        QString heard;
        int32_t position;
        QByteArray garbled;
    };
    FaultPlan silent, shortReply, garbled;
    silent.silentReplies = 1;
    shortReply.shortReplies = 1;
    garbled.garbledReplies = 1;
    const Case cases[] = {
        {"silent", silent, "PutGet ?", -302, {}},
        {"short", shortReply, "Short string (12 of 12)", -302, {}},
        {"bad hex", garbled, "Bad hex", -302, "?G0FFFFFED200"},
    };
    int stops = 0;
    for (const Case& c : cases) {
        ScriptedSilence retries(ControllerSilence::Choice::Retry);
        RabbitGlobals.OnSilence = &retries;
        Faults(c.plan);
        const std::optional<ControllerCodec::Status> status = RabbitStuff::ReadStatus();
        ASSERT_TRUE(status) << c.name;
        EXPECT_EQ(status->position, c.position) << c.name;
        EXPECT_EQ(retries.heard, QStringList{c.heard}) << c.name;
        EXPECT_EQ(retries.garbled,
                  c.garbled.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{c.garbled})
            << c.name;
        // A round trip: the controller has read the stops.
        ASSERT_TRUE(RabbitStuff::ReadStatus()) << c.name;
        EXPECT_EQ(server->Received().count("\r!\r!\r"), ++stops) << c.name;
    }
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
}

// Waiting two seconds for a silent controller sleeps on the line between
// looks instead of polling it flat out (which made hundreds of thousands of
// looks): at most one look per slice of the wait, plus the arrivals.
TEST_F(ControllerLinkTest, WaitingForASilentControllerSleepsBetweenLooks) {
    auto counting = std::make_unique<CountingLink>(ports->MakeForCom(kSimulatorCom));
    CountingLink* link = counting.get();
    RabbitStuff::ClosePort();
    RabbitGlobals.Port = std::move(counting);
    ASSERT_EQ(link->Open(), SerialLink::OpenResult::Ok);
    FaultPlan plan;
    plan.silentReplies = -1;
    Faults(plan);
    EXPECT_FALSE(RabbitStuff::ReadStatus());
    EXPECT_GT(link->waits, 0);
    // Two seconds in slices of 10 ms: about 200 looks.
    EXPECT_LT(link->reads, 1000);
}

// A window event let through while an exchange waits must not start an
// exchange of its own: it would take the waiting exchange's reply. A read
// asked for meanwhile gets nothing; commands are sent, in order, once the
// exchange has ended.
TEST_F(ControllerLinkTest, AnExchangeAskedForDuringAnotherWaitsOrIsSkipped) {
    ScriptedSilence retries(ControllerSilence::Choice::Retry);
    RabbitGlobals.OnSilence = &retries;
    FaultPlan plan;
    plan.chunkSize = 3;
    plan.chunkDelayMs = 60;
    Faults(plan);
    bool nestedDone = false;
    std::optional<ControllerCodec::LoadStatus> nestedRead;
    bool nestedSetup = false;
    const bool answered = RabbitStuff::PutGet("?", ControllerCodec::kStatusLength, [&](int) {
        if (nestedDone)
            return;
        nestedDone = true;
        nestedRead = RabbitStuff::ReadLoadStatus();
        nestedSetup = RabbitStuff::WriteOutputPort(0x06);
        RabbitStuff::SetPosition(77);
    });
    ASSERT_TRUE(nestedDone);
    // The status request kept its reply: no trouble was heard.
    EXPECT_TRUE(answered);
    EXPECT_FALSE(nestedRead);
    EXPECT_TRUE(nestedSetup);
    EXPECT_TRUE(retries.heard.isEmpty()) << retries.heard.join("; ").toStdString();
    EXPECT_FALSE(RabbitStuff::CommandInProgress());
    // The held commands went out after the status request, in order.
    EXPECT_EQ(RabbitStuff::ReadStatus()->position, 77);
    EXPECT_EQ(Sim([](ControllerModel& m) { return m.OutputByte(); }), 0x06);
    const QByteArray received = server->Received();
    const qsizetype status = received.indexOf("?\r");
    const qsizetype output = received.indexOf("W0606\r", status);
    EXPECT_LT(status, output);
    EXPECT_LT(output, received.indexOf("s0000004D\r", output));
    EXPECT_FALSE(received.contains("L\r"));
}

}  // namespace

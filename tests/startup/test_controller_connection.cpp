// Start-up's connection to the System Controller on a real pseudo-terminal:
// the stored port, the choices when it does not answer, the search window,
// the firmware check, and the end of the program when the person exits.

#include <gtest/gtest.h>

#include <QSerialPort>

#include "hw/controller/ControllerSearch.h"
#include "sim/sc/ScSimulatorProcess.h"
#include "startup/ApparatusConnection.h"
#include "startup/ControllerSilencePrompt.h"
#include "support/QuietWindows.h"
#include "support/ScPtyFixture.h"

namespace {

// Start-up's windows: nothing is shown on the way to the controller.
class NoHardwareWindow : public QuietWindows {
public:
    void ShowHardwareWindow() override { ADD_FAILURE() << "no hardware window expected"; }
};

const char kChoiceTitle[] = "SCAN FOR SYSTEM CONTROLLER";
constexpr int kScan = 1;
constexpr int kContinue = 2;
constexpr int kExit = 3;

class ControllerConnectionTest : public BusyAndMissingPortsFixture {
protected:
    void SetUp() override {
        BusyAndMissingPortsFixture::SetUp();
        AskThePersonWhenTheControllerIsSilent();
    }
};

TEST_F(ControllerConnectionTest, StoredPortThatAnswersConnectsWithoutAQuestion) {
    Param.COMnum = 3;
    EXPECT_TRUE(FindSystemController());
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
    EXPECT_TRUE(RabbitGlobals.Found);
    EXPECT_EQ(RabbitGlobals.FirmwareVersion, "1.1");  // "1.1" is newer than "1.02"
    EXPECT_EQ(RabbitGlobals.RecordSpacing, ControllerModel::kRecordSpacing);
    EXPECT_EQ(settings.values.value("BIVANE Pro/COMnum"), "3");
    // The port stays open for the run.
    RabbitStuff::SetPosition(77);
    EXPECT_EQ(RabbitStuff::ReadStatus()->position, 77);
}

TEST_F(ControllerConnectionTest, ScanFindsTheSimulatorAndSaysSo) {
    dialogs.Expect(kChoiceTitle, kScan).Expect("SYSTEM CONTROLLER FOUND");
    EXPECT_TRUE(FindSystemController());
    const DialogRecord& choice = dialogs.shown[0];
    EXPECT_EQ(choice.buttons, QStringList({"&Scan", "&Continue", "&Exit program"}));
    EXPECT_TRUE(
        choice.text.startsWith("No COM port assigned to System Controller\r\r"
                               "COM ports found: COM1 (busy) COM3\r\r"
                               "Select what you want to do:\r"))
        << choice.text.toStdString();
    EXPECT_EQ(dialogs.Last().text, "System Controller found on COM3\rFirmware version 1.1");
    EXPECT_EQ(Param.COMnum, 3);
    EXPECT_EQ(settings.values.value("BIVANE Pro/COMnum"), "3");
    // The search window: one line per port, refreshed as each is tried.
    ASSERT_FALSE(dialogs.statusLog.isEmpty());
    EXPECT_TRUE(dialogs.statusLog.first().startsWith(
        "ShowStatus[Scanning COM ports for System Controller|OK]: "));
    const QString finalLines = dialogs.statusLog[dialogs.statusLog.size() - 2];
    EXPECT_TRUE(
        finalLines.contains("            COM1:  port busy\r\n"
                            "            COM2:  port not found\r\n"
                            "            COM3:  System Controller found\r\n"
                            "            COM4:  \r\n"))
        << finalLines.toStdString();
    EXPECT_EQ(dialogs.statusLog.last(), "StatusDone");
}

TEST_F(ControllerConnectionTest, OldFirmwareEndsTheProgram) {
    ControllerConfig old;
    old.firmware = "1.01";
    StartSimulator(old);
    Param.COMnum = 3;
    dialogs.Expect("NEWER SYSTEM CONTROLLER FIRMWARE NEEDED").Expect("PROGRAM ENDING");
    EXPECT_THROW(FindSystemController(), ProgramEnded);
    EXPECT_EQ(dialogs.shown[0].text,
              "The System Controller firmware version (1.01) is less than is needed\r(1.02) for "
              "this version of BIVANE Pro.\r\rPlease update the firmware of the System "
              "Controller.\r\rMore information can be found in the online help file\r\r"
              "or in the printed User's Manual.");
    EXPECT_EQ(dialogs.shown[0].style, Mb::Critical);
    EXPECT_EQ(dialogs.Last().text, "Newer System Controller firmware needed");
    EXPECT_FALSE(RabbitGlobals.Port);
}

// A scan that meets a controller with old firmware stops there: the person is
// told, with the help-file line, and the program ends.
TEST_F(ControllerConnectionTest, OldFirmwareFoundByAScanEndsTheProgram) {
    ControllerConfig old;
    old.firmware = "1.01";
    StartSimulator(old, {{1, other.SlavePath()}, {2, "/dev/korvane-no-such-device"}});
    Param.COMnum = 2;
    dialogs.Expect(kChoiceTitle, kScan)
        .Expect("NEWER SYSTEM CONTROLLER FIRMWARE NEEDED")
        .Expect("PROGRAM ENDING");
    EXPECT_THROW(FindSystemController(), ProgramEnded);
    EXPECT_TRUE(dialogs.shown[1].text.startsWith("The System Controller firmware version (1.01)"));
    EXPECT_TRUE(dialogs.shown[1].text.endsWith("or in the printed User's Manual."));
    EXPECT_TRUE(dialogs.statusLog.first().startsWith("ShowStatus[Scanning COM ports"));
    EXPECT_FALSE(RabbitGlobals.Found);
    EXPECT_FALSE(RabbitGlobals.Port);
}

// Start-up sets the motor lines up for the controller too: its step-rate
// switch goes out on, and a stored experiment speed above what the motor can
// do is lowered (twice as far in the types with a pull length).
TEST_F(ControllerConnectionTest, StartUpSetsTheMotorUpForTheController) {
    struct Case {
        ProgramKind kind;
        double limitFactor;
    } cases[] = {{ProgramKind::BivanePro, 1}, {ProgramKind::Mavek, 2}};
    for (const Case& c : cases) {
        StartAs(c.kind);
        Svc().clock = &steady;
        ApTimer::Initialise();
        StartSimulator();
        Param.COMnum = 3;
        Param.MaxStepRate = 1000;
        Param.MicronsPerStep = 0.5;
        Param.ExptSpeed = 5000;
        NoHardwareWindow windows;
        ConnectToApparatus(windows);
        RecoverPosition();
        ASSERT_TRUE(RabbitStuff::ReadStatus());  // a round trip: "S" has been taken
        EXPECT_DOUBLE_EQ(Param.ExptSpeed, 500 * c.limitFactor) << Prog.ProgramType.toStdString();
        const QString switches = Sim([](ControllerModel& m) { return m.Switches(); });
        EXPECT_EQ(switches.mid(2, 1), "1") << switches.toStdString();
        EXPECT_TRUE(server->Received().contains("S" + switches.toLatin1()));
    }
}

TEST_F(ControllerConnectionTest, SilentPortIsNotFoundAndTheUserCanContinueWithout) {
    FaultPlan plan;
    plan.silentReplies = -1;
    Faults(plan);
    Param.COMnum = 3;
    dialogs.Expect(kChoiceTitle, kContinue);
    EXPECT_FALSE(FindSystemController());
    EXPECT_TRUE(dialogs.Last().text.startsWith("System Controller not found on COM3\r\r"));
    EXPECT_FALSE(RabbitGlobals.Found);
    EXPECT_FALSE(RabbitGlobals.Port);
}

TEST_F(ControllerConnectionTest, FailedScanOffersARescanThenExitEndsTheProgram) {
    FaultPlan plan;
    plan.silentReplies = -1;
    Faults(plan);
    holder.close();
    other.Start();  // COM1 is free now, but what answers there is silent too
    other.SetFaults(plan);
    Param.COMnum = 2;
    dialogs.Expect(kChoiceTitle, kScan)
        .Expect("No System Controller found!  Re-scan?", Mb::No)
        .Expect(kChoiceTitle, kExit)
        .Expect("PROGRAM ENDING");
    EXPECT_THROW(FindSystemController(), ProgramEnded);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith("System Controller port COM2 does not exist"));
    EXPECT_TRUE(
        dialogs.shown[1].text.contains("\r\rMake sure:\r  1. System Controller is turned on"));
    EXPECT_EQ(dialogs.Last().text, "No System Controller - BIVANE Pro is ending");
    EXPECT_TRUE(dialogs.statusLog.join("\n").contains("COM1:  System Controller not found"));
}

TEST_F(ControllerConnectionTest, NoPortsAtAllEndsTheProgram) {
    QtSerialLinkFactory none(std::map<int, QString>{});
    Svc().serial = &none;
    dialogs.Expect("No COM ports found on this computer");
    EXPECT_THROW(FindSystemController(), ProgramEnded);
    EXPECT_EQ(dialogs.Last().title, "PROGRAM ENDING");
}

// The simulator program itself, started as --simulate starts it.
TEST_F(ControllerConnectionTest, TheSimulatorProgramAnswersOnItsDevice) {
    ScSimulatorProcess simulator;
    QString error;
    ASSERT_TRUE(simulator.Start(ScSimulatorProcess::ExecutableBeside(KORVANE_BINARY_DIR),
                                {"--firmware", "1.05"}, &error))
        << error.toStdString();
    QtSerialLinkFactory ports(QtSerialLinkFactory::SystemComMap({simulator.DevicePath()}));
    Svc().serial = &ports;
    Param.COMnum = 1;
    EXPECT_TRUE(FindSystemController());
    EXPECT_EQ(RabbitGlobals.FirmwareVersion, "1.05");
    RabbitStuff::SetPosition(-5);
    EXPECT_EQ(RabbitStuff::ReadStatus()->position, -5);
}

}  // namespace

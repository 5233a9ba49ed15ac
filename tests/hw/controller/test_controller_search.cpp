// Finding the System Controller: probing and scanning ports, identification
// with the firmware check, the stored port and the search, each telling what
// it found without a word to the person.

#include <gtest/gtest.h>

#include <QSerialPort>

#include "hw/controller/ControllerSearch.h"
#include "support/ScPtyFixture.h"

namespace {

using RabbitStuff::Identification;
using RabbitStuff::SearchResult;
using RabbitStuff::StoredPortCheck;

class ControllerSearchTest : public BusyAndMissingPortsFixture {};

TEST_F(ControllerSearchTest, ProbeTellsFreeBusyAndMissingApart) {
    EXPECT_EQ(RabbitStuff::ProbePort(3), 0);
    EXPECT_EQ(RabbitStuff::ProbePort(1), 1);
    EXPECT_EQ(RabbitStuff::ProbePort(2), 2);
    EXPECT_EQ(RabbitStuff::ProbePort(4), 2);
    EXPECT_EQ(RabbitStuff::ScanPorts(), "COM3 ");
    EXPECT_EQ(RabbitGlobals.NumPortsFound, 2);
    EXPECT_TRUE(RabbitGlobals.ComPorts[1].exists);
    EXPECT_FALSE(RabbitGlobals.ComPorts[1].free);
    EXPECT_FALSE(RabbitGlobals.ComPorts[2].exists);
}

// The version line cut off before its CR (the rest came after the second
// allowed) is no answer: not a firmware version of "1." that ends the program.
TEST_F(ControllerSearchTest, AVersionReplyCutOffBeforeItsLineEndIsNotIdentified) {
    FaultPlan plan;
    plan.scripted['V'] = "version 1.";
    plan.chunkSize = 11;  // "Vversion 1." now, the line end 1.5 s later
    plan.chunkDelayMs = 1500;
    Faults(plan);
    EXPECT_EQ(RabbitStuff::IdentifyPort(3), Identification::Silent);
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
    EXPECT_FALSE(RabbitGlobals.Port);
}

TEST_F(ControllerSearchTest, TheStoredPortIsCheckedForWhatStandsInTheWay) {
    struct Case {
        int com;
        StoredPortCheck check;
    } cases[] = {
        {0, StoredPortCheck::NoneAssigned}, {1, StoredPortCheck::Busy},
        {2, StoredPortCheck::Missing},      {17, StoredPortCheck::Missing},
        {3, StoredPortCheck::Answers},
    };
    for (const Case& c : cases) {
        RabbitGlobals.PortNumber = 0;
        EXPECT_EQ(RabbitStuff::CheckStoredPort(c.com), c.check) << "COM" << c.com;
        EXPECT_EQ(RabbitGlobals.PortNumber, c.check == StoredPortCheck::Answers ? c.com : 0);
    }
    EXPECT_EQ(RabbitGlobals.FirmwareVersion, "1.1");
    EXPECT_EQ(RabbitGlobals.RecordSpacing, ControllerModel::kRecordSpacing);
    EXPECT_FALSE(RabbitGlobals.Port) << "identification closes the port again";
    EXPECT_FALSE(RabbitGlobals.Found) << "checking is not connecting";

    FaultPlan plan;
    plan.silentReplies = -1;
    Faults(plan);
    EXPECT_EQ(RabbitStuff::CheckStoredPort(3), StoredPortCheck::Silent);
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
}

// Old firmware is told as such, with its version, and neither the record
// count is asked nor the port kept.
TEST_F(ControllerSearchTest, OldFirmwareIsReportedNotTaken) {
    ControllerConfig old;
    old.firmware = "1.01";
    StartSimulator(old);
    EXPECT_EQ(RabbitStuff::IdentifyPort(3), Identification::FirmwareTooOld);
    EXPECT_EQ(RabbitStuff::CheckStoredPort(3), StoredPortCheck::FirmwareTooOld);
    EXPECT_EQ(RabbitStuff::SearchForController([](const QString&) {}),
              SearchResult::FirmwareTooOld);
    EXPECT_EQ(RabbitGlobals.FirmwareVersion, "1.01");
    EXPECT_FALSE(server->Received().contains("z\r"));
    EXPECT_FALSE(RabbitGlobals.Port);
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();
}

// The search tells its window's lines as it goes: all ports first, then one
// more line after each port tried, up to the controller.
TEST_F(ControllerSearchTest, TheSearchTellsEachPortAsItIsTried) {
    QStringList shown;
    EXPECT_EQ(RabbitStuff::SearchForController([&](const QString& lines) { shown << lines; }),
              SearchResult::Found);
    EXPECT_EQ(RabbitGlobals.PortNumber, 3);
    ASSERT_EQ(shown.size(), 4);
    EXPECT_TRUE(shown[0].startsWith("            COM1:  \r\n            COM2:  \r\n"));
    EXPECT_TRUE(shown[1].startsWith("            COM1:  port busy\r\n            COM2:  \r\n"));
    EXPECT_TRUE(
        shown[3].contains("            COM2:  port not found\r\n"
                          "            COM3:  System Controller found\r\n"
                          "            COM4:  \r\n"));
    EXPECT_FALSE(RabbitGlobals.Found);
    EXPECT_TRUE(RabbitStuff::ConnectController(3));
    EXPECT_TRUE(RabbitGlobals.Found);
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Transcript().toStdString();

    FaultPlan plan;
    plan.silentReplies = -1;
    Faults(plan);
    RabbitStuff::ClosePort();
    shown.clear();
    EXPECT_EQ(RabbitStuff::SearchForController([&](const QString& lines) { shown << lines; }),
              SearchResult::NotFound);
    EXPECT_EQ(shown.size(), 17);
    EXPECT_TRUE(shown.last().contains("COM3:  System Controller not found"));
}

}  // namespace

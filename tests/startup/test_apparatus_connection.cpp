/*
 * Tests how start-up opens the parallel-port driver and settles on a printer port: a valid stored
 * port is kept, a stored port that no longer exists is reset, saved and chosen again, a missing
 * port ends the program, and a driver without access asks whether to install it. ConnectionTest
 * puts a RecordingPortIo behind the services with one active device and two port bases, then loads
 * the parameters. PortChoosingWindows plays the person at the hardware window.
 */
#include <gtest/gtest.h>

#include "startup/ProgramEnd.h"
#include "startup/ApparatusConnection.h"
#include "seams/Services.h"
#include "hw/direct/ParallelPort.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "support/ProgramFixture.h"
#include "support/QuietWindows.h"
#include "support/RecordingPortIo.h"

namespace {

// Counts each hardware window shown and writes `choice` into Param.LPTnum, as a pick in that
// window would.
class PortChoosingWindows : public QuietWindows {
public:
    // The person picks `choice` in the hardware window (0: cancels).
    void ShowHardwareWindow() override {
        ++hardwareWindows;
        Param.LPTnum = int16_t(choice);
    }
    int choice = 0;
    int hardwareWindows = 0;
};

class ConnectionTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // The port must be in the services before LoadParameters and ConnectToApparatus, which
        // reach the hardware through it.
        Svc().portIo = &port;
        port.activeDevices = {"HW32Device0"};
        port.bases = {0x378, 0x278};  // two printer ports
        LoadParameters();
    }
    RecordingPortIo port;
    PortChoosingWindows windows;
};

TEST_F(ConnectionTest, OpensTheDriverAndKeepsAValidStoredPort) {
    // Port 2 is the second base, 0x278; the checks below expect status at base + 1 (0x279) and
    // control at base + 2 (0x27A).
    Param.LPTnum = 2;
    ConnectToApparatus(windows);
    EXPECT_TRUE(ParPort.HW32Open);
    EXPECT_EQ(ParPort.NumLPTPorts, 2);
    EXPECT_EQ(ParPort.StatusPort, 0x279);
    EXPECT_EQ(ParPort.ControlPort, 0x27A);
    EXPECT_EQ(windows.hardwareWindows, 0);
}

TEST_F(ConnectionTest, AStoredPortThatIsGoneIsResetSavedAndChosenAgain) {
    // Only two ports exist, so 3 is invalid: it is saved as "0", and the window's choice 1 then
    // gives status 0x379.
    Param.LPTnum = 3;
    windows.choice = 1;
    dialogs.Expect("BAD PRINTER PORT NUMBER").Expect("SELLECT PRINTER PORT");
    ConnectToApparatus(windows);
    EXPECT_EQ(dialogs.shown[0].text,
              "Printer port number saved in registry is invalid - value has been reset.");
    EXPECT_EQ(dialogs.shown[0].style, Mb::Exclamation);
    EXPECT_EQ(settings.values.value("BIVANE Direct/LPTnum"), "0");
    EXPECT_TRUE(dialogs.shown[1].text.startsWith(
        "The Two-Point Bend equipment connects to the PC via a parallel printer port.\r\n\r\n"
        "BIVANE Direct is not currently configured with the correct port number.\r\n"));
    EXPECT_TRUE(dialogs.shown[1].text.endsWith(
        "switch between \"local\" or \"remote\" control on the Stepper Motor Drive.\r\n"
        "The limit bits should toggle high and low as you do this."));
    EXPECT_EQ(windows.hardwareWindows, 1);
    EXPECT_EQ(ParPort.StatusPort, 0x379);
}

TEST_F(ConnectionTest, NoPrinterPortEndsTheProgram) {
    port.bases.clear();
    dialogs.Expect("NO PRINTER PORTS");
    EXPECT_THROW(ConnectToApparatus(windows), ProgramEnded);
    EXPECT_EQ(dialogs.Last().text,
              "BIVANE Direct needs a printer port for connecting to the apparatus.\r"
              "No printer ports are installed on this computer.");
}

TEST_F(ConnectionTest, DriverNotActiveAsksAndNoEndsWithoutFurtherWords) {
    port.activeDevices.clear();
    dialogs.Expect("HARDWARE DRIVER NOT INSTALLED", Mb::No);
    EXPECT_THROW(ConnectToApparatus(windows), ProgramEnded);
    EXPECT_EQ(dialogs.Last().text,
              "Failed to load the hardware driver library, HW32.DLL\r\n\r\n"
              "Do you want to try to install the driver now?\r\n"
              "(If you select No the program will terminate.)");
    EXPECT_EQ(dialogs.Last().style, Mb::YesNo | Mb::Critical);
    // Ending is already set when the exit comes, so no second question is shown and only one
    // dialog is recorded.
    EXPECT_TRUE(ProgramEndGlobals.Ending);  // no exit question follows
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(ConnectionTest, DriverNotActiveYesExplainsAccessAndTriesAgain) {
    port.activeDevices.clear();
    Param.LPTnum = 1;
    dialogs.Expect("HARDWARE DRIVER NOT INSTALLED", Mb::Yes);
    dialogs.Expect("Click OK when installation is complete");
    dialogs.Expect("HARDWARE DRIVER NOT INSTALLED", Mb::Yes);
    dialogs.Expect("Click OK when installation is complete");
    // Each round tries both device names; access comes with the third round.
    int opens = 0;
    // Two refused rounds make four opens; the fifth call turns "HW32Device1" active, so the third
    // round connects without a third question.
    port.onOpen = [&] {
        if (++opens == 5)
            port.activeDevices = {"HW32Device1"};
    };
    ConnectToApparatus(windows);
    EXPECT_TRUE(ParPort.HW32Open);
    EXPECT_TRUE(dialogs.shown[1].text.contains("modprobe ppdev"));
    EXPECT_EQ(dialogs.shown.size(), 4u);
}

}  // namespace

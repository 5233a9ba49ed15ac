#pragma once
// Start-up's connection to the apparatus: the port driver and the printer
// port for direct drive, the System Controller for the other editions; then
// the motor outputs.

#include <QString>

#include "startup/AppWindows.h"

// Opens the port driver; when no printer-port device can be opened, tells
// the user how to give the program access and tries again, or ends.
void LoadHW32Driver();
// Finds the printer ports and makes sure LPTnum names one of them, asking
// the user to choose through the hardware window when it does not.
void SelectPrinterPort(AppWindows& windows);

void ConnectToApparatus(AppWindows& windows);

// The connection to the System Controller at start-up: the stored port, or
// else the person's choice of a scan, going on without the controller, or
// ending the program. True when the controller was found and its port is
// open.
bool FindSystemController();
// The message and end of the program for firmware older than needed.
[[noreturn]] void FirmwareNeeded(const QString& version, bool webSiteLine);

// Makes printer port `number` the one in use and stores the choice.
void ChoosePrinterPort(int number);
// The hardware window was left without a choice: the port of its opening is
// in use again, and with none at all the program cannot go on.
void CancelPrinterPortChoice(int portAtOpening);

// The motor position at start-up: what the System Controller kept, if the
// user accepts it, else 0.
void RecoverPosition();

// Releases the port driver and the serial port (end of the program).
void DisconnectApparatus();

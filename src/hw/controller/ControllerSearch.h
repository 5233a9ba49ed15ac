#pragma once
// Finding the System Controller: probing and scanning the serial ports,
// asking a port for the controller's version, and trying every free port in
// turn. Each step says what it found; start-up shows it to the person and
// decides what comes next.

#include <QString>
#include <functional>

#include "hw/controller/RabbitStuff.h"

namespace RabbitStuff {

// What a port gave when asked for the controller's version.
enum class Identification {
    Answered,        // a version new enough (the record count has been read)
    Silent,          // no port, or no complete version line
    FirmwareTooOld,  // the version (FirmwareVersion) is older than needed
};

// How the port stored in the settings fared.
enum class StoredPortCheck {
    Answers,  // the controller answers there (PortNumber is that port)
    NoneAssigned,
    Missing,
    Busy,
    Silent,
    FirmwareTooOld,
};

// How a search over every free port ended.
enum class SearchResult {
    Found,  // PortNumber is the port
    NotFound,
    FirmwareTooOld,  // the search stopped at that controller (FirmwareVersion)
};

// 0 the port opens, 1 it exists but is in use, 2 there is no such port.
int ProbePort(int comNumber);
// Probes COM1 to COM16 into the port table; returns the free ports' names.
QString ScanPorts();
// Asks the controller on the port for its version; with a version new
// enough, reads the record count. The port is closed again.
Identification IdentifyPort(int comNumber);
// Checks the port stored as COMnum (`comNumber`).
StoredPortCheck CheckStoredPort(int comNumber);
// Scans, then tries each free port in turn until the controller answers.
// `showLines` hears the search window's text: once when the search starts,
// then again after each port.
SearchResult SearchForController(const std::function<void(const QString& lines)>& showLines);
// Opens the port the controller was found on for the run and counts the
// controller as found; false when the port cannot be opened.
bool ConnectController(int comNumber);

}  // namespace RabbitStuff

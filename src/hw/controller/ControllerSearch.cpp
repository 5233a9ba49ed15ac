// Finding the System Controller: probing and scanning the serial ports, the
// search over every free port, and identification with the firmware check.

#include "hw/controller/ControllerSearch.h"

#include <QStringList>
#include <algorithm>

#include "hw/ApTimer.h"
#include "seams/Services.h"

namespace RabbitStuff {

namespace {

using namespace ControllerCodec;

// For example, 3 gives "COM3".
QString Com(int n) {
    return "COM" + QString::number(n);
}

// A missing serial service or a number outside 1 to kHighestComPort gives null, which callers
// treat as a missing port.
std::unique_ptr<SerialLink> MakeLink(int comNumber) {
    if (!Svc().serial || comNumber < 1 || comNumber > kHighestComPort)
        return nullptr;
    return Svc().serial->MakeForCom(comNumber);
}

// Joins the lines of ports 1 to kHighestComPort with CR LF; entry 0 is left out.
QString SearchText() {
    QStringList lines;
    for (int n = 1; n <= kHighestComPort; ++n) lines << RabbitGlobals.ComPorts[n].line;
    return lines.join("\r\n");
}

// Reads the version reply for up to a second; returns what came.
QByteArray ReadVersionReply(SerialLink& port) {
    QByteArray text;
    ApTimerRecord timer;
    ApTimer::Start(timer, kIdentifyTimeout);
    while (!ApTimer::Expired(timer)) {
        DoEvents();
        text += port.ReadAll();
        // The check comes after appending, so a reply split across reads is judged as a whole.
        if (VersionReplyComplete(text) || !port.IsOpen())
            break;
        // Sleeps until bytes come instead of spinning; never past the second.
        port.WaitForInput(int(std::clamp(1000.0 * ApTimer::Remaining(timer), 0.0, 10.0)));
    }
    return text;
}

// What the search window says of port `n` once it has been tried.
QString TriedLine(const ComPortEntry& entry, Identification identification) {
    if (!entry.exists)
        return "port not found";
    if (!entry.free)
        return "port busy";
    return identification == Identification::Answered ? "System Controller found"
                                                      : "System Controller not found";
}

}  // namespace

int ProbePort(int comNumber) {
    ComPortEntry& entry = RabbitGlobals.ComPorts[std::clamp(comNumber, 0, kHighestComPort)];
    // Both flags start true and the open result clears them: Ok keeps both (0), Busy clears free
    // (1), and anything else clears both (2). A good open is closed at once.
    entry.exists = true;
    entry.free = true;
    std::unique_ptr<SerialLink> link = MakeLink(comNumber);
    const SerialLink::OpenResult result = link ? link->Open() : SerialLink::OpenResult::NotFound;
    if (result == SerialLink::OpenResult::Ok) {
        link->Close();
        return 0;
    }
    entry.free = false;
    if (result == SerialLink::OpenResult::Busy)
        return 1;
    entry.exists = false;
    return 2;
}

// Every entry, including its line text, is reset first. Ports that exist count as found whether
// free or busy. For example, with COM1 free, COM2 busy and the rest missing, NumPortsFound is 2
// and FreePorts is "COM1 " with a trailing space.
QString ScanPorts() {
    for (ComPortEntry& entry : RabbitGlobals.ComPorts) entry = ComPortEntry{};
    int found = 0;
    QString free;
    for (int n = 1; n <= kHighestComPort; ++n) {
        const int result = ProbePort(n);
        if (result <= 1)
            ++found;
        if (result == 0)
            free += Com(n) + " ";
    }
    RabbitGlobals.NumPortsFound = int16_t(found);
    RabbitGlobals.FreePorts = free;
    return free;
}

Identification IdentifyPort(int comNumber) {
    std::unique_ptr<SerialLink> link = MakeLink(comNumber);
    if (!link || link->Open() != SerialLink::OpenResult::Ok)
        return Identification::Silent;
    // The opened link becomes the shared RabbitGlobals.Port for the exchange; ClosePort drops it
    // at the end whatever the outcome.
    RabbitGlobals.Port = std::move(link);
    SerialLink& port = *RabbitGlobals.Port;
    // Discarding stale input first stops earlier bytes from being read as part of the reply.
    port.DiscardInput();
    port.Write(kVersionRequest);
    const QByteArray reply = ReadVersionReply(port);
    // A reply cut off before its line ended is no version: taking it would
    // refuse the controller for a firmware "version" of half a number.
    Identification identification = Identification::Silent;
    if (VersionReplyComplete(reply)) {
        // The version is stored even when too old, so callers can report it.
        RabbitGlobals.FirmwareVersion = VersionFromReply(reply);
        if (FirmwareTooOld(RabbitGlobals.FirmwareVersion)) {
            identification = Identification::FirmwareTooOld;
        } else {
            identification = Identification::Answered;
            (void)ReadRecordCount();
        }
    }
    ClosePort();
    return identification;
}

// 0 means none assigned; numbers outside 1 to kHighestComPort count as missing without a probe.
StoredPortCheck CheckStoredPort(int comNumber) {
    if (comNumber == 0)
        return StoredPortCheck::NoneAssigned;
    const int probe = comNumber >= 1 && comNumber <= kHighestComPort ? ProbePort(comNumber) : 2;
    if (probe == 2)
        return StoredPortCheck::Missing;
    if (probe == 1)
        return StoredPortCheck::Busy;
    switch (IdentifyPort(comNumber)) {
        case Identification::Silent:
            return StoredPortCheck::Silent;
        case Identification::FirmwareTooOld:
            return StoredPortCheck::FirmwareTooOld;
        case Identification::Answered:
            break;
    }
    // PortNumber changes only here, once the controller has answered; the port itself is closed
    // again.
    RabbitGlobals.PortNumber = int16_t(comNumber);
    return StoredPortCheck::Answers;
}

// Every port first gets a padded "COMn:" line, shown once; each result is then appended and shown.
// Busy and missing ports are never opened. A too-old firmware ends the search before its line is
// updated, and there is no pause after the last port.
SearchResult SearchForController(const std::function<void(const QString& lines)>& showLines) {
    ScanPorts();
    for (int n = 1; n <= kHighestComPort; ++n)
        RabbitGlobals.ComPorts[n].line = "            " + Com(n) + ":  ";
    showLines(SearchText());
    for (int n = 1; n <= kHighestComPort; ++n) {
        ComPortEntry& entry = RabbitGlobals.ComPorts[n];
        const Identification identification =
            entry.exists && entry.free ? IdentifyPort(n) : Identification::Silent;
        if (identification == Identification::FirmwareTooOld)
            return SearchResult::FirmwareTooOld;
        entry.line += TriedLine(entry, identification);
        showLines(SearchText());
        if (identification == Identification::Answered) {
            RabbitGlobals.PortNumber = int16_t(n);
            return SearchResult::Found;
        }
        if (n < kHighestComPort)
            ApTimer::Wait(kSearchPause);
    }
    return SearchResult::NotFound;
}

bool OpenControllerPort(int comNumber) {
    // Any earlier link is closed first, so a failed open leaves Port empty.
    ClosePort();
    std::unique_ptr<SerialLink> link = MakeLink(comNumber);
    if (!link || link->Open() != SerialLink::OpenResult::Ok)
        return false;
    RabbitGlobals.Port = std::move(link);
    return true;
}

// Found is set only when the open succeeds; a failure leaves it as it was.
bool ConnectController(int comNumber) {
    if (!OpenControllerPort(comNumber))
        return false;
    RabbitGlobals.Found = true;
    return true;
}

void ClosePort() {
    // Held commands are dropped before the link is released; afterwards Port is null, which the
    // drive's poll treats as the program ending.
    DropHeldCommands();
    RabbitGlobals.Port.reset();
}

}  // namespace RabbitStuff

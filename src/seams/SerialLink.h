#pragma once
// The serial seam: one serial port with the System Controller's fixed line
// settings, and the factory that makes ports by COM number or device path.
// The program installs a factory over the platform's serial devices; tests
// install the same factory over a pseudo-terminal with the simulated
// controller on its other side; on virtual time the simulated controller
// inside the program is a factory of its own.

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class SerialLink {
public:
    enum class OpenResult { Ok, Busy, NotFound };

    virtual ~SerialLink() = default;

    // Opens with the fixed settings: 19200 baud, 8 data bits, no parity,
    // 2 stop bits, RTS/CTS handshaking, raw bytes in and out.
    virtual OpenResult Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() = 0;
    // The device behind the link, for messages.
    virtual QString DeviceName() const = 0;

    // Queues the bytes for sending and pushes out what the line takes now.
    // False when the link is closed or the device has gone.
    virtual bool Write(const QByteArray& bytes) = 0;
    // Bytes received and not yet read.
    virtual int BytesWaiting() = 0;
    // Everything received so far; empty when nothing is waiting.
    virtual QByteArray ReadAll() = 0;
    // Sleeps until bytes are waiting or `milliseconds` have passed, so that
    // whoever waits for a reply does not spin. Returns at once when the link
    // is closed. True when bytes are waiting.
    virtual bool WaitForInput(int milliseconds) = 0;
    // Bytes written but not yet handed to the line, and the room the output
    // buffer has in all.
    virtual int OutputQueued() = 0;
    virtual int OutputBufferSize() const { return 512; }
    // Drops queued output, or input not yet read.
    virtual void DiscardOutput() = 0;
    virtual void DiscardInput() = 0;
};

class SerialLinkFactory {
public:
    virtual ~SerialLinkFactory() = default;
    // The port named "COM" + number; nullptr when the machine has no such port.
    virtual std::unique_ptr<SerialLink> MakeForCom(int comNumber) = 0;
    // A port on a device path.
    virtual std::unique_ptr<SerialLink> MakeForPath(const QString& devicePath) = 0;
    // The COM numbers that name a device on this machine, ascending.
    virtual std::vector<int> ComNumbers() = 0;
};

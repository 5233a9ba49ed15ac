#pragma once
// The serial seam over QSerialPort.
//
// COM numbers: COM1 to COM16 name the machine's serial devices in a fixed
// order. A configured device path (the setting "SerialDevice" in the shared
// section "AllApps", or the simulated controller's pseudo-terminal) comes
// first, as COM1. The serial devices the system reports follow in family
// order — /dev/ttyS*, then /dev/ttyUSB*, then /dev/ttyACM*, then any other
// family alphabetically — and by number within a family. So on a machine
// with one USB adapter and no configured path the adapter is COM1; with a
// configured path it is COM2. The order is fixed when the factory is made
// (at start-up), so the numbers do not move during a run.

#include <QSerialPort>
#include <QStringList>
#include <functional>
#include <map>

#include "seams/SerialLink.h"

// The settings key of the configured device path (shared section).
inline constexpr const char* kSerialDeviceSetting = "SerialDevice";

// Told of a fault on an open line (a read or write that failed, a device
// that went away), with its event number: 1000 + the serial port's error.
// The link closes on the fault, so one fault is told once, not again on
// every poll of a line that has gone; opening the link again re-arms it.
using SerialErrorEvent = std::function<void(int eventNumber)>;
inline constexpr int kSerialErrorEventBase = 1000;

class QtSerialLink : public SerialLink {
public:
    explicit QtSerialLink(const QString& devicePath, SerialErrorEvent onError = {});
    OpenResult Open() override;
    void Close() override;
    bool IsOpen() override;
    QString DeviceName() const override { return path_; }
    bool Write(const QByteArray& bytes) override;
    int BytesWaiting() override;
    QByteArray ReadAll() override;
    bool WaitForInput(int milliseconds) override;
    int OutputQueued() override;
    void DiscardOutput() override;
    void DiscardInput() override;

private:
    // A device that has gone away leaves the port closed, so a retry can
    // open it again once it is back.
    void CloseOnLostDevice();
    bool Readable();
    void PortError(QSerialPort::SerialPortError error);
    QString path_;
    QSerialPort port_;
    SerialErrorEvent onError_;
};

class QtSerialLinkFactory : public SerialLinkFactory {
public:
    // An explicit map of COM numbers to device paths.
    explicit QtSerialLinkFactory(std::map<int, QString> comDevices);
    std::unique_ptr<SerialLink> MakeForCom(int comNumber) override;
    std::unique_ptr<SerialLink> MakeForPath(const QString& devicePath) override;
    std::vector<int> ComNumbers() override;
    // Every link made from here on reports its line faults here.
    void SetErrorEvent(SerialErrorEvent onError) { onError_ = std::move(onError); }

    // The machine's map as described above; `configuredDevices` (empty
    // entries ignored) take the first numbers.
    static std::map<int, QString> SystemComMap(const QStringList& configuredDevices);
    // The system's serial devices in COM order.
    static QStringList SortedSystemDevices();

private:
    std::map<int, QString> comDevices_;
    SerialErrorEvent onError_;
};

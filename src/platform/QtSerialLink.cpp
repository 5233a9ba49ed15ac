/*
 * Wraps a QSerialPort as a serial link that works by polling, without needing a running event
 * loop, and builds the map from COM numbers to device paths. Each link opens at 19200 baud, 8 data
 * bits, no parity, two stop bits and hardware flow control. Reads and writes poll with zero or
 * bounded waits and check after each step whether the device was lost, closing the port so a later
 * Open can retry. Faults on an open line arrive through the errorOccurred signal, close the port
 * and are reported once through the callback the factory hands each new link.
 */
#include "platform/QtSerialLink.h"

#include <QRegularExpression>
#include <QSerialPortInfo>
#include <algorithm>

namespace {

// Limits the port's own read buffer to this many bytes.
constexpr int kInputBufferBytes = 4096;
// SystemComMap hands out numbers 1 to this value only; devices past the sixteenth in order get no
// COM number.
constexpr int kHighestCom = 16;

// Family rank and number of a device name such as "ttyUSB1".
struct DeviceOrder {
    int family;
    QString familyName;
    int number;
};

// The lazy first group leaves every trailing digit to the second. Example: "/dev/ttyUSB12" gives
// family "ttyUSB", number 12, rank 1; "/dev/ttyS" gives number -1; an unknown family such as
// "ttyAMA" takes rank 3, after the three known ones.
DeviceOrder OrderOf(const QString& path) {
    static const QRegularExpression split(QStringLiteral("^(.*?)(\\d*)$"));
    const QString name = path.section('/', -1);
    const QRegularExpressionMatch m = split.match(name);
    const QString family = m.captured(1);
    const int number = m.captured(2).isEmpty() ? -1 : m.captured(2).toInt();
    static const QStringList known = {"ttyS", "ttyUSB", "ttyACM"};
    const int rank = known.indexOf(family);
    return {rank < 0 ? int(known.size()) : rank, family, number};
}

// Strict ordering for std::sort: known families by rank, unknown ones after them by family name,
// then by number, and the whole path breaks any tie left. Example: ttyS1, ttyUSB0, ttyACM0,
// ttyAMA0 sort in that order, and ttyUSB2 comes before ttyUSB10 because numbers compare as
// integers.
bool ComesBefore(const QString& a, const QString& b) {
    const DeviceOrder x = OrderOf(a);
    const DeviceOrder y = OrderOf(b);
    if (x.family != y.family)
        return x.family < y.family;
    if (x.familyName != y.familyName)
        return x.familyName < y.familyName;
    if (x.number != y.number)
        return x.number < y.number;
    return a < b;
}

}  // namespace

QtSerialLink::QtSerialLink(const QString& devicePath, SerialErrorEvent onError)
    : path_(devicePath), onError_(std::move(onError)) {
    // Connected once here, so a fault raised by any later call on the port reaches PortError.
    QObject::connect(&port_, &QSerialPort::errorOccurred,
                     [this](QSerialPort::SerialPortError error) { PortError(error); });
}

// Faults of an open line only: a failed open is the caller's answer, and a
// poll that found nothing waiting is no fault at all. A line whose read or
// write failed keeps failing (a pseudo-terminal whose other side closed
// reads an error on every poll), so the port is closed at the first fault.
void QtSerialLink::PortError(QSerialPort::SerialPortError error) {
    switch (error) {
        case QSerialPort::WriteError:
        case QSerialPort::ReadError:
        case QSerialPort::ResourceError:
        case QSerialPort::UnknownError:
            // A fault seen after the port has closed is not reported again, which keeps one fault
            // to one report.
            if (!port_.isOpen())
                break;
            port_.close();
            // Clears the error so a reopened port starts without it and CloseOnLostDevice does not
            // act on a stale ResourceError.
            port_.clearError();
            if (onError_)
                onError_(kSerialErrorEventBase + int(error));
            break;
        default:
            break;
    }
}

// An open link answers Busy untouched; otherwise the line settings are applied before every open,
// so they hold again after a lost device is reopened.
SerialLink::OpenResult QtSerialLink::Open() {
    if (port_.isOpen())
        return OpenResult::Busy;
    port_.setPortName(path_);
    port_.setBaudRate(QSerialPort::Baud19200);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::TwoStop);
    port_.setFlowControl(QSerialPort::HardwareControl);
    port_.setReadBufferSize(kInputBufferBytes);
    if (port_.open(QIODevice::ReadWrite))
        return OpenResult::Ok;
    // Only a permission or open error counts as Busy; every other open failure reads as no device.
    switch (port_.error()) {
        case QSerialPort::PermissionError:  // locked by another program
        case QSerialPort::OpenError:        // already open here
            return OpenResult::Busy;
        default:  // no such device, or one that is not a serial port
            return OpenResult::NotFound;
    }
}

void QtSerialLink::Close() {
    if (port_.isOpen())
        port_.close();
}

bool QtSerialLink::IsOpen() {
    return port_.isOpen();
}

void QtSerialLink::CloseOnLostDevice() {
    // Only ResourceError, the error of a removed device, closes the port here; other errors are
    // left to PortError.
    if (port_.error() == QSerialPort::ResourceError) {
        port_.close();
        port_.clearError();
    }
}

bool QtSerialLink::Write(const QByteArray& bytes) {
    if (!port_.isOpen())
        return false;
    // The write counts as queued only when every byte was accepted; a partial write makes the
    // result false.
    const bool queued = port_.write(bytes) == bytes.size();
    // Without a running event loop nothing else pushes the bytes out.
    port_.flush();
    // A device lost during the flush closes the port, and the result then reports failure even
    // though the bytes were queued.
    CloseOnLostDevice();
    return queued && port_.isOpen();
}

int QtSerialLink::BytesWaiting() {
    if (!port_.isOpen())
        return 0;
    // Polls the device once, without blocking, so that arrivals are seen
    // even where no event loop runs.
    if (port_.bytesAvailable() == 0)
        port_.waitForReadyRead(0);
    // Readable closes a lost device first, so a vanished device reports 0 rather than a stale
    // count.
    return Readable() ? int(port_.bytesAvailable()) : 0;
}

bool QtSerialLink::WaitForInput(int milliseconds) {
    if (!port_.isOpen())
        return false;
    // Waits only when nothing is buffered yet; a negative time becomes 0, a poll that does not
    // block.
    if (port_.bytesAvailable() == 0)
        port_.waitForReadyRead(std::max(milliseconds, 0));
    return Readable() && port_.bytesAvailable() > 0;
}

bool QtSerialLink::Readable() {
    CloseOnLostDevice();
    return port_.isOpen();
}

QByteArray QtSerialLink::ReadAll() {
    // BytesWaiting does the poll and the lost-device check, so an empty result means nothing
    // arrived or the port is closed.
    if (BytesWaiting() == 0)
        return {};
    return port_.readAll();
}

int QtSerialLink::OutputQueued() {
    if (!port_.isOpen())
        return 0;
    // Flushes first so the count holds only bytes the device has not yet taken.
    port_.flush();
    CloseOnLostDevice();
    return port_.isOpen() ? int(port_.bytesToWrite()) : 0;
}

void QtSerialLink::DiscardOutput() {
    if (port_.isOpen())
        port_.clear(QSerialPort::Output);
}

void QtSerialLink::DiscardInput() {
    if (!port_.isOpen())
        return;
    port_.clear(QSerialPort::Input);
    // Drains whatever the port still holds with a read whose result is dropped.
    port_.readAll();
}

QtSerialLinkFactory::QtSerialLinkFactory(std::map<int, QString> comDevices)
    : comDevices_(std::move(comDevices)) {}

// Returns null for a COM number not in the map. Each link copies the error callback as it stands
// at this call, so SetErrorEvent must come before the links it should cover.
std::unique_ptr<SerialLink> QtSerialLinkFactory::MakeForCom(int comNumber) {
    const auto it = comDevices_.find(comNumber);
    if (it == comDevices_.end())
        return nullptr;
    return std::make_unique<QtSerialLink>(it->second, onError_);
}

std::unique_ptr<SerialLink> QtSerialLinkFactory::MakeForPath(const QString& devicePath) {
    return std::make_unique<QtSerialLink>(devicePath, onError_);
}

std::vector<int> QtSerialLinkFactory::ComNumbers() {
    std::vector<int> numbers;
    // Numbers come out ascending, in the map's own order.
    for (const auto& [number, path] : comDevices_) numbers.push_back(number);
    return numbers;
}

QStringList QtSerialLinkFactory::SortedSystemDevices() {
    QStringList paths;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        paths << info.systemLocation();
    std::sort(paths.begin(), paths.end(), ComesBefore);
    return paths;
}

// Configured paths take the first numbers in the given order, blanks and repeats dropped; system
// devices follow in COM order unless already listed. Example: configured "/dev/pts/3" with system
// ttyS0 and ttyUSB0 gives COM1 = /dev/pts/3, COM2 = /dev/ttyS0, COM3 = /dev/ttyUSB0.
std::map<int, QString> QtSerialLinkFactory::SystemComMap(const QStringList& configuredDevices) {
    QStringList order;
    for (const QString& path : configuredDevices)
        if (!path.isEmpty() && !order.contains(path))
            order << path;
    for (const QString& path : SortedSystemDevices())
        if (!order.contains(path))
            order << path;
    std::map<int, QString> map;
    for (int i = 0; i < order.size() && i < kHighestCom; ++i) map[i + 1] = order[i];
    return map;
}

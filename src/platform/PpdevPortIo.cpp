/*
 * Gives port-style byte access to parallel ports through the ppdev device nodes. Open lists the
 * ports, opens each /dev/parportN that answers the ppdev mode query, and keeps it as LPT number
 * N+1 with a base address. Reads and writes at base, base+1 and base+2 map to the data, status and
 * control ioctls. A port is claimed on first access and released by ReleaseLPT or Close. The
 * address kSpeakerPort goes to a SpeakerPort instead. Open must succeed before any access finds a
 * port.
 */
#include "platform/PpdevPortIo.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <utility>

#include "platform/ParportListing.h"
#include "platform/SpeakerPort.h"

namespace {

// Ports with index 10 or more are skipped by Open.
constexpr int kMaxPorts = 10;
constexpr uint32_t kStandInBase = 0x1000;
constexpr uint8_t kNobody = 0xFF;

// A parallel-port device answers the mode query without being claimed; a
// plain file or another device does not.
bool IsParportDevice(int fd) {
    int modes = 0;
    return ioctl(fd, PPGETMODES, &modes) == 0;
}

}  // namespace

PpdevPortIo::PpdevPortIo() : PpdevPortIo(Folders{}) {}

PpdevPortIo::PpdevPortIo(Folders folders) : folders_(std::move(folders)) {}

PpdevPortIo::~PpdevPortIo() {
    Close();
}

int32_t PpdevPortIo::Open(const QString& deviceName) {
    (void)deviceName;
    // Releases earlier claims and empties the list, so opening again never adds duplicate ports.
    Close();
    for (const ParportEntry& entry : ListParports(folders_.proc, folders_.sys)) {
        if (entry.index >= kMaxPorts)
            continue;
        const QByteArray path =
            QStringLiteral("%1/parport%2").arg(folders_.dev).arg(entry.index).toLocal8Bit();
        UniqueFd fd(::open(path.constData(), O_RDWR | O_CLOEXEC));
        if (!fd.Valid() || !IsParportDevice(fd.Get()))
            continue;
        Port port;
        port.number = entry.index + 1;
        // Without a system base, the base is derived from the index; index 2 gives 0x1000 + 32 =
        // 0x1020. The 16-byte spacing keeps the three-address windows apart.
        port.base = entry.base != 0 ? entry.base : kStandInBase + 16u * uint32_t(entry.index);
        port.fd = std::move(fd);
        ports_.push_back(std::move(port));
    }
    if (ports_.empty())
        return 0;
    // The speaker exists only once at least one port has opened.
    speaker_ = std::make_unique<SpeakerPort>();
    // 1 means at least one port is usable, 0 means none.
    return 1;
}

int PpdevPortIo::GetActiveHW() {
    return ports_.empty() ? 0 : 1;
}

void PpdevPortIo::SetHardAccess(bool on) {
    // Every access already goes straight to the device.
    (void)on;
}

int PpdevPortIo::GetLPTNumPorts() {
    int count = 0;
    // The highest LPT number, not a count: parport0 and parport2 give 3.
    for (const Port& port : ports_) count = std::max(count, port.number);
    return count;
}

void PpdevPortIo::SetLPTNumber(int number) {
    // Not checked; a number with no port makes GetLPTBasePort return 0.
    selected_ = number;
}

uint32_t PpdevPortIo::GetLPTBasePort() {
    const Port* port = FindNumber(selected_);
    return port != nullptr ? port->base : 0;
}

void PpdevPortIo::ReleaseLPT(int number) {
    if (Port* port = FindNumber(number))
        Release(*port);
}

uint8_t PpdevPortIo::GetPortByte(uint32_t address) {
    // A failed or unmatched read yields kNobody.
    return ReadPortByte(address).value_or(kNobody);
}

std::optional<uint8_t> PpdevPortIo::ReadPortByte(uint32_t address) {
    if (address == kSpeakerPort)
        return speaker_ ? speaker_->Read() : 0;
    int offset = 0;
    Port* port = FindAddress(address, offset);
    // The port is claimed lazily on first access; a failed claim gives no value.
    if (port == nullptr || !Claim(*port))
        return std::nullopt;
    // `offset` 0, 1 and 2 select data, status and control.
    static constexpr unsigned long kRead[] = {PPRDATA, PPRSTATUS, PPRCONTROL};
    unsigned char value = kNobody;
    if (ioctl(port->fd.Get(), kRead[offset], &value) != 0)
        return std::nullopt;
    return value;
}

void PpdevPortIo::SetPortByte(uint32_t address, uint8_t value) {
    if (address == kSpeakerPort) {
        if (speaker_)
            speaker_->Write(value);
        return;
    }
    int offset = 0;
    Port* port = FindAddress(address, offset);
    // The status register (offset 1) is read-only, so a write to it is dropped.
    if (port == nullptr || offset == 1 || !Claim(*port))
        return;
    unsigned char byte = value;
    // The ioctl result is not checked, so a failed write goes unreported.
    ioctl(port->fd.Get(), offset == 0 ? PPWDATA : PPWCONTROL, &byte);
}

int32_t PpdevPortIo::Close() {
    for (Port& port : ports_) Release(port);
    ports_.clear();
    speaker_.reset();
    // 0 matches no port, since LPT numbers start at 1.
    selected_ = 0;
    return 0;
}

PpdevPortIo::Port* PpdevPortIo::FindNumber(int number) {
    for (Port& port : ports_)
        if (port.number == number)
            return &port;
    return nullptr;
}

PpdevPortIo::Port* PpdevPortIo::FindAddress(uint32_t address, int& offset) {
    for (Port& port : ports_) {
        // An inclusive window of three addresses: base, base+1 and base+2.
        if (address >= port.base && address <= port.base + 2) {
            offset = int(address - port.base);
            return &port;
        }
    }
    return nullptr;
}

bool PpdevPortIo::Claim(Port& port) {
    if (!port.claimed)
        port.claimed = ioctl(port.fd.Get(), PPCLAIM) == 0;
    return port.claimed;
}

void PpdevPortIo::Release(Port& port) {
    // PPRELEASE is sent only for a held claim; the flag is cleared either way.
    if (port.claimed)
        ioctl(port.fd.Get(), PPRELEASE);
    port.claimed = false;
}

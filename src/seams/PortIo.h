#pragma once
// The port-I/O driver: opens the printer ports, tells their base addresses
// and reads and writes single bytes at I/O addresses. The program addresses a
// printer port's registers as base + 0 (data), base + 1 (status) and base + 2
// (control), in the register form of a PC printer port (status bit 7 reads 1
// when its line is low; the control bits are written as they stand). Address
// 0x61 is the PC speaker port.
//
// Implementations: the Linux parallel-port devices (platform/PpdevPortIo) and
// the simulated bend rig (sim/SimulatedPortIo).

#include <QString>
#include <cstdint>
#include <optional>

class PortIo {
public:
    virtual ~PortIo() = default;

    // Opens the driver under a device name ("HW32Device1", then "HW32Device0");
    // returns the driver handle, 0 when nothing could be opened.
    virtual int32_t Open(const QString& deviceName) = 0;
    // 1 when the driver is active (it can reach at least one port), else 0.
    virtual int GetActiveHW() = 0;
    // Direct port access for the fastest reads and writes.
    virtual void SetHardAccess(bool on) = 0;

    // Printer ports are numbered from 1. A number up to GetLPTNumPorts whose
    // base address is 0 is a gap: no such port.
    virtual int GetLPTNumPorts() = 0;
    // Selects a port for the next GetLPTBasePort.
    virtual void SetLPTNumber(int number) = 0;
    virtual uint32_t GetLPTBasePort() = 0;
    // Frees the port: another program may use it until the next access.
    virtual void ReleaseLPT(int number) = 0;

    // One byte at an I/O address; an address nobody answers reads 0xFF.
    virtual uint8_t GetPortByte(uint32_t address) = 0;
    // The same read, checked: empty when the port could not be reached or
    // read, so that a failure is never taken for the lines' state.
    virtual std::optional<uint8_t> ReadPortByte(uint32_t address) { return GetPortByte(address); }
    virtual void SetPortByte(uint32_t address, uint8_t value) = 0;

    // Closes the driver; returns the handle's new value (0).
    virtual int32_t Close() = 0;
};

// The PC speaker's control port.
inline constexpr uint32_t kSpeakerPort = 0x61;

#pragma once
// The port-I/O driver on Linux: the printer ports through the parallel-port
// user-space devices /dev/parportN (the "ppdev" module).
//
// - The driver is active when at least one /dev/parportN opens and answers as
//   a parallel-port device. The device names of the driver's open call mean
//   nothing here: both open the same ports.
// - Printer port N + 1 is /dev/parportN; its base address comes from
//   /proc/sys/dev/parport/parportN/base-addr. A port the system gives no base
//   for (a USB adapter) is given a stand-in address 0x1000 + 16 × N, so that
//   the program can still address it. A port that cannot be opened is absent
//   (base 0).
// - base + 0, + 1, + 2 are the data, status and control registers. ppdev
//   hands the status and control registers over in the PC printer port's own
//   register form, inversions included (status bit 7 reads 1 while the busy
//   line is low; control bits 0, 1 and 3 drive inverted lines), which is the
//   form the program's bit assignments are written in: the bytes pass through
//   unchanged, nothing is inverted here. Only the four low control bits can
//   be written; the status register cannot be written.
// - A port is claimed at its first register access and stays claimed until
//   ReleaseLPT or Close. Claiming waits while another driver (a printer job)
//   holds the port.
// - Address 0x61 is the PC speaker port, silent where the process may not
//   reach it (see SpeakerPort).

#include <memory>
#include <vector>

#include "seams/PortIo.h"
#include "platform/UniqueFd.h"

class SpeakerPort;

class PpdevPortIo : public PortIo {
public:
    struct Folders {
        QString proc = QStringLiteral("/proc/sys/dev/parport");
        QString sys = QStringLiteral("/sys/class/parport");
        QString dev = QStringLiteral("/dev");
    };
    PpdevPortIo();
    explicit PpdevPortIo(Folders folders);
    ~PpdevPortIo() override;

    int32_t Open(const QString& deviceName) override;
    int GetActiveHW() override;
    void SetHardAccess(bool on) override;
    int GetLPTNumPorts() override;
    void SetLPTNumber(int number) override;
    uint32_t GetLPTBasePort() override;
    void ReleaseLPT(int number) override;
    uint8_t GetPortByte(uint32_t address) override;
    std::optional<uint8_t> ReadPortByte(uint32_t address) override;
    void SetPortByte(uint32_t address, uint8_t value) override;
    int32_t Close() override;

private:
    struct Port {
        int number = 0;     // printer port number
        uint32_t base = 0;  // the address the program uses
        UniqueFd fd;
        bool claimed = false;
    };
    Port* FindNumber(int number);
    // The port whose registers include `address`, and the register's offset.
    Port* FindAddress(uint32_t address, int& offset);
    bool Claim(Port& port);
    void Release(Port& port);

    Folders folders_;
    std::vector<Port> ports_;
    int selected_ = 0;
    std::unique_ptr<SpeakerPort> speaker_;
};

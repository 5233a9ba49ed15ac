#pragma once
// The port-I/O driver of the simulated apparatus: one printer port, LPT1 at
// the usual base address 0x378, wired to the simulated bend rig (control and
// status registers) and its automatic fiber loader (data register), and a PC
// speaker port that counts its clicks.

#include <mutex>

#include "seams/PortIo.h"
#include "sim/BendRig.h"
#include "sim/LoaderModel.h"

class SimulatedPortIo : public PortIo {
public:
    static constexpr uint32_t kBase = 0x378;
    static constexpr uint32_t kStatus = kBase + 1;   // the status register
    static constexpr uint32_t kControl = kBase + 2;  // the control register

    SimulatedPortIo(Clock& clock, BendRigConfig config);

    int32_t Open(const QString& deviceName) override;
    int GetActiveHW() override { return open_ ? 1 : 0; }
    void SetHardAccess(bool on) override { (void)on; }
    int GetLPTNumPorts() override { return open_ ? 1 : 0; }
    void SetLPTNumber(int number) override { selected_ = number; }
    uint32_t GetLPTBasePort() override;
    void ReleaseLPT(int number) override { (void)number; }
    uint8_t GetPortByte(uint32_t address) override;
    void SetPortByte(uint32_t address, uint8_t value) override;
    int32_t Close() override;

    BendRig& Rig() { return rig_; }
    // Held by every register access, and by anyone who looks at or changes
    // the rig while the program's step loop may be running on its own thread.
    std::mutex& Bus() { return bus_; }
    LoaderModel& Loader() { return loader_; }
    // Speaker clicks: changes of the speaker bit 1 written to port 0x61.
    int64_t SpeakerClicks() const { return clicks_; }

private:
    std::mutex bus_;
    BendRig rig_;
    LoaderModel loader_;
    bool open_ = false;
    int selected_ = 0;
    uint8_t data_ = 0;
    uint8_t speaker_ = 0;
    int64_t clicks_ = 0;
};

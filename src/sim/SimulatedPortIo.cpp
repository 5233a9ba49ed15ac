/*
 * Routes the port-I/O calls to the simulated rig and loader, all under the bus mutex.
 * Data-register writes drive the loader, and its events insert or withdraw fibers on the rig.
 */
#include "sim/SimulatedPortIo.h"

#include <utility>

SimulatedPortIo::SimulatedPortIo(Clock& clock, BendRigConfig config)
    : rig_(clock, std::move(config)) {}

int32_t SimulatedPortIo::Open(const QString& deviceName) {
    (void)deviceName;
    open_ = true;
    return 1;
}

uint32_t SimulatedPortIo::GetLPTBasePort() {
    // Reports the port only while open with LPT 1 selected, and 0 otherwise.
    return open_ && selected_ == 1 ? kBase : 0;
}

uint8_t SimulatedPortIo::GetPortByte(uint32_t address) {
    const std::lock_guard<std::mutex> hold(bus_);
    if (!open_)
        return 0xFF;
    switch (address) {
        case kSpeakerPort:
            return speaker_;
        case kBase:
            return data_;
        case kBase + 1:
            return rig_.ReadStatus();
        case kBase + 2:
            return rig_.Control();
        default:
            return 0xFF;
    }
}

void SimulatedPortIo::SetPortByte(uint32_t address, uint8_t value) {
    const std::lock_guard<std::mutex> hold(bus_);
    if (!open_)
        return;
    switch (address) {
        case kSpeakerPort:
            // Only a change of bit 1 clicks: 0x00 then 0x02 counts one, but 0x02 then 0x03 none.
            if ((value ^ speaker_) & 0x02)
                ++clicks_;
            speaker_ = value;
            break;
        case kBase:
            // Kept so that reads of the data register return the last byte written.
            data_ = value;
            switch (loader_.Write(value)) {
                case LoaderModel::Event::FiberInserted:
                    rig_.InsertFiberByLoader();
                    break;
                case LoaderModel::Event::FiberWithdrawn:
                    rig_.WithdrawFibers();
                    break;
                case LoaderModel::Event::None:
                    break;
            }
            break;
        case kBase + 2:
            // Status-register writes fall to the default and are ignored.
            rig_.WriteControl(value);
            break;
        default:
            break;
    }
}

int32_t SimulatedPortIo::Close() {
    open_ = false;
    return 0;
}

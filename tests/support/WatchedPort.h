#pragma once
// The simulated port, with every write to the data register (the loader's
// coil byte on the direct drive) and its moment.

#include <cstdint>
#include <utility>
#include <vector>

#include "sim/SimulatedPortIo.h"
#include "sim/VirtualClock.h"

class WatchedPort : public SimulatedPortIo {
public:
    struct Write {
        int64_t ticks;
        uint8_t value;
    };
    WatchedPort(VirtualClock& clock, BendRigConfig config)
        : SimulatedPortIo(clock, std::move(config)), clock_(clock) {}
    void SetPortByte(uint32_t address, uint8_t value) override {
        if (address == kBase)
            loaderWrites.push_back({clock_.Peek(), value});
        SimulatedPortIo::SetPortByte(address, value);
    }
    std::vector<uint8_t> Values(size_t from = 0) const {
        std::vector<uint8_t> values;
        for (size_t i = from; i < loaderWrites.size(); ++i) values.push_back(loaderWrites[i].value);
        return values;
    }
    std::vector<Write> loaderWrites;

private:
    VirtualClock& clock_;
};

/*
 * Opens succeed only for names listed in activeDevices, base ports come from bases, and reads
 * return the speaker byte or status; calls and writes are appended in order for tests to compare.
 */
#pragma once
// A port-I/O driver for tests: records every call and answers from a table.

#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "seams/PortIo.h"

// A driver that records every call and answers from a table.
class RecordingPortIo : public PortIo {
public:
    struct Write {
        uint32_t address;
        uint8_t value;
        // Defaulted equality lets a test compare writes against an expected list of {address,
        // value} pairs.
        bool operator==(const Write&) const = default;
    };

    // onOpen runs before the answer, so a test can change activeDevices in time; a listed device
    // gives handle 7, any other gives 0 and leaves the driver inactive.
    int32_t Open(const QString& deviceName) override {
        calls.push_back("Open " + deviceName);
        if (onOpen)
            onOpen();
        active = activeDevices.contains(deviceName);
        return active ? 7 : 0;
    }
    int GetActiveHW() override { return active ? 1 : 0; }
    void SetHardAccess(bool on) override { calls.push_back(on ? "Hard on" : "Hard off"); }
    int GetLPTNumPorts() override { return int(bases.size()); }
    void SetLPTNumber(int number) override {
        selected = number;
        calls.push_back(QString("Select %1").arg(number));
    }
    // The number is one-based: after "Select 1", bases[0] is returned; at() throws when the number
    // falls outside bases.
    uint32_t GetLPTBasePort() override { return bases.at(selected - 1); }
    void ReleaseLPT(int number) override { calls.push_back(QString("Release %1").arg(number)); }
    // Every read is counted whatever its address; only kSpeakerPort is told apart, and every other
    // address reads status.
    uint8_t GetPortByte(uint32_t address) override {
        ++reads;
        return address == kSpeakerPort ? speaker : status;
    }
    // A speaker-port write is kept so the next read of that port returns it; all other writes only
    // go to the log.
    void SetPortByte(uint32_t address, uint8_t value) override {
        writes.push_back({address, value});
        if (address == kSpeakerPort)
            speaker = value;
    }
    int32_t Close() override {
        calls.push_back("Close");
        return 0;
    }

    std::function<void()> onOpen;  // runs before each open is answered
    QStringList activeDevices;
    bool active = false;
    std::vector<uint32_t> bases;
    int selected = 0;
    uint8_t status = 0x78;
    uint8_t speaker = 0;
    int reads = 0;
    QStringList calls;
    std::vector<Write> writes;
};

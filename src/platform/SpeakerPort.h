#pragma once
// The PC speaker's control port (I/O address 0x61), reached directly where
// the process is allowed to (x86, with raw I/O permission); elsewhere it reads
// 0 and ignores writes, so the step click is simply silent.

#include <cstdint>

class SpeakerPort {
public:
    SpeakerPort();
    ~SpeakerPort();
    SpeakerPort(const SpeakerPort&) = delete;
    SpeakerPort& operator=(const SpeakerPort&) = delete;

    bool Usable() const { return usable_; }
    uint8_t Read();
    void Write(uint8_t value);

private:
    bool usable_ = false;
};

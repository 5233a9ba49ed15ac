#pragma once
// The rig's break detector: each fiber break pulls the break line active
// (low) for about a millisecond. Breaks that come while a pulse is on are
// queued by the detector and follow it after a short recovery, so every
// break gives its own pulse.
//
// A program that watches the line reads it every few microseconds. A test
// running on a virtual clock may jump further between readings, so an
// unseen pulse stays on until it has been read once (or until `hold` has
// passed after its end, when nobody was watching), and the recovery between
// two pulses is likewise shown to at least one reading. At real reading rates
// this changes nothing.

#include <array>
#include <cstdint>

class BreakDetector {
public:
    // Pulse length, recovery between pulses, and how long an unseen pulse
    // waits for a reading, all in clock ticks.
    void Configure(int64_t pulse, int64_t recovery, int64_t hold);
    void Clear();
    // A fiber broke at `at`.
    void Trigger(int64_t at);
    // The line at `now` (true: active); a reading, so it counts as seen.
    bool Read(int64_t now);
    int Pending() const { return count_; }

private:
    struct Pulse {
        int64_t start = 0;
        bool shown = false;
    };
    void Pop();

    static constexpr int kCapacity = 64;
    std::array<Pulse, kCapacity> queue_{};
    int head_ = 0;
    int count_ = 0;
    int64_t pulse_ = 0;
    int64_t recovery_ = 0;
    int64_t hold_ = 0;
    int64_t earliestNext_ = 0;   // the next pulse cannot start before this
    bool owesRecovery_ = false;  // a pulse was shown; a reading must see the line return
};

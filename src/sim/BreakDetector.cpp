/*
 * Keeps break pulses in a fixed ring of kCapacity entries. Trigger queues one, and Read walks from
 * the head, moving each pulse's start to no earlier than the previous pulse's end plus recovery
 * and dropping pulses that are over.
 */
#include "sim/BreakDetector.h"

#include <algorithm>

void BreakDetector::Configure(int64_t pulse, int64_t recovery, int64_t hold) {
    pulse_ = pulse;
    recovery_ = recovery;
    hold_ = hold;
}

void BreakDetector::Clear() {
    head_ = count_ = 0;
    earliestNext_ = 0;
    owesRecovery_ = false;
}

void BreakDetector::Trigger(int64_t at) {
    // More breaks at once than the queue holds merge into the pulses queued.
    if (count_ == kCapacity)
        return;
    queue_[(head_ + count_) % kCapacity] = Pulse{at, false};
    ++count_;
}

bool BreakDetector::Read(int64_t now) {
    while (count_ > 0) {
        Pulse& pulse = queue_[head_];
        const int64_t start = std::max(pulse.start, earliestNext_);
        // A shown pulse owes one false reading. With pulse 1000, recovery 200 and two breaks at 0,
        // a read at 1100 drops the first pulse and gives false, because the second cannot start
        // before 1200; a read at 1300 then gives true.
        if (now < start || owesRecovery_) {
            owesRecovery_ = false;
            return false;
        }
        const int64_t end = start + pulse_;
        if (now < end || (!pulse.shown && now <= end + hold_)) {
            pulse.start = start;
            pulse.shown = true;
            return true;
        }
        owesRecovery_ = pulse.shown;
        earliestNext_ = end + recovery_;
        Pop();
    }
    owesRecovery_ = false;
    return false;
}

void BreakDetector::Pop() {
    head_ = (head_ + 1) % kCapacity;
    --count_;
}

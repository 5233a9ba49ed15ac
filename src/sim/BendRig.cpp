/*
 * Simulates a bend rig behind a printer port. Every status read and control write first brings the
 * rig's time up to the clock, recording fibers as they break along the way, then reports or acts
 * on the lines. Each rising step edge moves one step, updating contact, bounce, fresh-fiber
 * loading and bend stress. Breaks are kept, fire the detector and go to the truth file when its
 * path is set. Fault requests change this behaviour until they are used up or cleared.
 */
#include "sim/BendRig.h"

#include <algorithm>
#include <cmath>

namespace {

// The first two are bits of the written control byte; the rest are bits of the status byte
// ReadStatus builds.
constexpr uint8_t kStepLine = 0x02;
constexpr uint8_t kDirectionLine = 0x08;
constexpr uint8_t kDisableBit = 0x08;
constexpr uint8_t kCloseBit = 0x10;
constexpr uint8_t kOpenBit = 0x20;
constexpr uint8_t kBreakBit = 0x40;
constexpr uint8_t kContactBit = 0x80;
// More fibers than fit between the faceplates is a mistake of the caller.
constexpr int kMostFibers = 1000;

}  // namespace

BendRig::BendRig(Clock& clock, BendRigConfig config)
    : clock_(clock),
      config_(std::move(config)),
      random_(config_.seed),
      fibers_(config_.fiber),
      truthFile_(config_.truthFile),
      position_(config_.startPosition) {
    // Armed when starting inside the loading gap, so the first opening to the gap loads fibers.
    armed_ = Separation() < config_.loadingGap;
}

double BendRig::Separation() const {
    // At the contact position only the groove depth remains; e.g. 40 steps open at 0.5 per step
    // with depth 10 gives 30.
    return double(position_ - config_.contactPosition) * config_.micronsPerStep +
           config_.fiber.grooveDepth;
}

uint8_t BendRig::ReadStatus() {
    const int64_t now = clock_.Now();
    // Catching up first lets breaks due by now fire the detector before its line is read.
    CatchUp(now);
    // Local control shows both limit lines active; reverseSense swaps which physical limit drives
    // each input.
    const bool closedLine = local_ || LimitActive(RigLimit::Closed);
    const bool openLine = local_ || LimitActive(RigLimit::Open);
    const bool closeInputActive = config_.reverseSense ? openLine : closedLine;
    const bool openInputActive = config_.reverseSense ? closedLine : openLine;
    uint8_t reading = 0;
    if (!disabled_)
        reading |= kDisableBit;
    if (!closeInputActive)
        reading |= kCloseBit;
    if (!openInputActive)
        reading |= kOpenBit;
    if (!detector_.Read(now))
        reading |= kBreakBit;
    if (ContactActive())
        reading |= kContactBit;
    return reading;
}

void BendRig::WriteControl(uint8_t value) {
    const int64_t now = clock_.Now();
    CatchUp(now);
    // Only a low-to-high change of the step bit steps: writing 0x00, 0x02, 0x02 gives one step.
    const bool rise = (value & kStepLine) && !(control_ & kStepLine);
    control_ = value;
    if (!rise)
        return;
    Step((value & kDirectionLine) != 0, now);
    // Counts every rising edge, including those Step ignores under local control or at an end
    // stop.
    if (localChange_ && localChange_->stepsLeft > 0 && --localChange_->stepsLeft == 0)
        ApplyLocalControlChange(localChange_->local);
}

void BendRig::InsertFiber() {
    InsertFiber(NextInertStrength());
}

bool BendRig::InsertFiberByLoader() {
    // A missed feed still uses up its fiber's draw, so the fibers after it
    // are those the same seed gives without the fault.
    const double strength = NextInertStrength();
    if (missedFeedsLeft_ > 0) {
        --missedFeedsLeft_;
        return false;
    }
    InsertFiber(strength);
    return true;
}

double BendRig::NextInertStrength() {
    // Drawn even when replaced, so the seeded sequence stays the same with or without the fault.
    const double drawn = DrawInertStrength(config_.fiber, random_);
    if (unbreakableLeft_ <= 0)
        return drawn;
    --unbreakableLeft_;
    return kUnbreakable;
}

void BendRig::InsertFiber(double inertStrength) {
    const int64_t now = clock_.Now();
    CatchUp(now);
    fibers_.Add(inertStrength);
    // Stress is set from the present separation at once, so breaks the fiber set reports at it are
    // recorded at the insertion time.
    fibers_.SetStress(BendStress(config_.fiber, Separation()));
    RecordBreaks(now);
}

void BendRig::WithdrawFibers() {
    CatchUp(clock_.Now());
    fibers_.Clear();
}

void BendRig::SetLocalControl(bool local) {
    CatchUp(clock_.Now());
    local_ = local;
}

void BendRig::RequestMissedFeeds(int count) {
    missedFeedsLeft_ = std::max(count, 0);
}

void BendRig::RequestUnbreakableFibers(int count) {
    unbreakableLeft_ = std::max(count, 0);
}

void BendRig::RequestLocalControlAfterSteps(int32_t steps, bool local) {
    CatchUp(clock_.Now());
    // A count of zero or less changes local control at once.
    if (steps > 0)
        localChange_ = LocalControlChange{local, steps, -1};
    else
        ApplyLocalControlChange(local);
}

void BendRig::RequestLocalControlAfterSeconds(double seconds, bool local) {
    const int64_t now = clock_.Now();
    CatchUp(now);
    const int64_t delay = Ticks(seconds);
    // A delay that rounds to zero ticks applies at once.
    if (delay > 0)
        localChange_ = LocalControlChange{local, -1, now + delay};
    else
        ApplyLocalControlChange(local);
}

int32_t BendRig::LocalControlStepsLeft() const {
    return localChange_ ? localChange_->stepsLeft : -1;
}

double BendRig::LocalControlSecondsLeft() const {
    if (!localChange_ || localChange_->at < 0)
        return -1;
    // Measured from the rig's time at its last catch-up, not the clock's present, and never below
    // zero.
    return double(std::max<int64_t>(localChange_->at - time_, 0)) / double(clock_.Frequency());
}

void BendRig::ClearFaultRequests() {
    missedFeedsLeft_ = 0;
    unbreakableLeft_ = 0;
    localChange_.reset();
    bouncesLeft_ = 0;
}

void BendRig::ApplyLocalControlChange(bool local) {
    localChange_.reset();
    local_ = local;
}

void BendRig::SetDisable(bool disabled) {
    CatchUp(clock_.Now());
    disabled_ = disabled;
}

void BendRig::SetLimitFault(RigLimit limit, LimitFault fault) {
    CatchUp(clock_.Now());
    (limit == RigLimit::Closed ? closedFault_ : openFault_) = fault;
}

void BendRig::CatchUp(int64_t now) {
    // The first call only fixes the time origin and configures the detector.
    if (!started_) {
        started_ = true;
        time_ = now;
        detector_.Configure(Ticks(config_.breakPulseSeconds), Ticks(config_.breakRecoverySeconds),
                            Ticks(config_.breakHoldSeconds));
        return;
    }
    if (now <= time_)
        return;
    const double frequency = double(clock_.Frequency());
    // A negative result means no break in the span; otherwise time moves to the break, rounded and
    // capped at now, and the break is recorded there.
    while (fibers_.Intact() > 0) {
        const double broke = fibers_.Advance(double(now - time_) / frequency);
        if (broke < 0)
            break;
        time_ = std::min<int64_t>(now, time_ + std::llround(broke * frequency));
        RecordBreaks(time_);
    }
    time_ = now;
    if (localChange_ && localChange_->at >= 0 && now >= localChange_->at)
        ApplyLocalControlChange(localChange_->local);
    if (reopenAt_ >= 0 && now >= reopenAt_) {
        // The contact springs back: it stays open until the motor closes
        // the few steps it gave, from wherever it touched this time.
        bounceOffset_ = config_.contactPosition - position_ + config_.bounceSettleSteps;
        reopenAt_ = -1;
        contactMade_ = false;
    }
}

void BendRig::Step(bool directionLine, int64_t now) {
    if (local_)
        return;
    const bool closing = directionLine != config_.reverseSense;
    // End stops lie beyond each limit switch by the overtravel; a step past them neither moves nor
    // counts.
    const int32_t closedStop =
        config_.contactPosition - config_.closedLimitPastContact - config_.endStopOvertravel;
    const int32_t openStop =
        config_.contactPosition + config_.openLimitFromContact + config_.endStopOvertravel;
    const int32_t next = position_ + (closing ? -1 : 1);
    if (next < closedStop || next > openStop)
        return;  // stalled against the end stop
    position_ = next;
    ++steps_;
    SeparationChanged(now);
}

void BendRig::SeparationChanged(int64_t now) {
    // Any step to the open side of contact ends the bounce offset.
    if (position_ > config_.contactPosition)
        bounceOffset_ = 0;
    const bool touching = position_ <= config_.contactPosition - bounceOffset_;
    if (!touching)
        reopenAt_ = -1;
    // Only the first step of a touch spends a bounce and schedules the reopen.
    if (touching && !contactMade_ && bouncesLeft_ > 0) {
        --bouncesLeft_;
        reopenAt_ = now + Ticks(config_.bounceReopenSeconds);
    }
    contactMade_ = touching;

    const double separation = Separation();
    // Fresh fibers load once per crossing out to the gap; dropping below it re-arms.
    if (separation >= config_.loadingGap) {
        if (armed_)
            LoadFreshFibers();
        armed_ = false;
    } else {
        armed_ = true;
    }
    fibers_.SetStress(BendStress(config_.fiber, separation));
    RecordBreaks(now);
}

void BendRig::LoadFreshFibers() {
    fibers_.Clear();
    ++loads_;
    // Without a fibersPerLoad callback one fiber loads; loads_ numbers the load in each break.
    const int wanted = config_.fibersPerLoad ? config_.fibersPerLoad() : 1;
    const int count = std::clamp(wanted, 0, kMostFibers);
    for (int i = 0; i < count; ++i) fibers_.Add(NextInertStrength());
}

void BendRig::RecordBreaks(int64_t at) {
    for (int index : fibers_.JustBroken()) {
        const RigBreak rigBreak{loads_,
                                index + 1,
                                at,
                                double(at) / double(clock_.Frequency()),
                                position_,
                                Separation(),
                                fibers_.Stress(),
                                fibers_.InertStrength(index)};
        breaks_.push_back(rigBreak);
        detector_.Trigger(at);
        if (!truthFile_.Path().isEmpty())
            truthFile_.Append(rigBreak);
    }
}

bool BendRig::LimitActive(RigLimit limit) const {
    const LimitFault fault = limit == RigLimit::Closed ? closedFault_ : openFault_;
    if (fault != LimitFault::None)
        return fault == LimitFault::StuckActive;
    if (limit == RigLimit::Closed)
        return position_ <= config_.contactPosition - config_.closedLimitPastContact;
    return position_ >= config_.contactPosition + config_.openLimitFromContact;
}

bool BendRig::ContactActive() const {
    // The contact line reads inactive while disabled, whatever the position.
    return !disabled_ && position_ <= config_.contactPosition - bounceOffset_;
}

int64_t BendRig::Ticks(double seconds) const {
    return std::llround(seconds * double(clock_.Frequency()));
}

uint64_t BendRigSeed(const QString& settingText) {
    bool ok = false;
    // Trimmed text that parses as an unsigned number is the seed; otherwise two random_device
    // draws form one.
    const qulonglong seed = settingText.trimmed().toULongLong(&ok);
    if (ok)
        return seed;
    std::random_device device;
    return (uint64_t(device()) << 32) ^ uint64_t(device());
}

#pragma once
// The simulated two-point bend apparatus behind the printer port: a stepper
// drive moving one faceplate, the limit switches, the faceplate contact
// sensor, the Disable switch, the drive's local/remote switch, the break
// detector, and the fibers between the faceplates.
//
// Wiring, as seen in the port's registers (PC register form):
// - Control bit 1 is the step input: the drive steps once on each rise of
//   the bit. Bit 3 is the direction input: on a normally wired drive
//   (reverseSense false) 1 closes the faceplates, on a reversed one it
//   opens them. Bit 0 (high current) is taken, and does not change the step.
// - The limit switches belong to the drive's directions: the switch met while
//   the direction input is 1 is wired to status bit 4 ("Close"), the other
//   to bit 5 ("Open"); on a reversed drive that is the open-end switch.
// - Status bits 3-6 read 0 while their line is active; bit 7 (contact) reads
//   1 while active; bits 0-2 are not connected and read 0.
//
// Mechanics (true motor steps, which the program never sees): the faceplates
// touch at `contactPosition`; the closed-end switch trips a little beyond it
// (the faceplate is spring-mounted) and the open-end switch at the far end of
// travel; past each switch an end stop stalls the motor. In local control the
// drive ignores the port and both limit lines go low.
//
// Fibers: whenever the faceplates open to the loading gap the operator puts
// in fresh fibers (as many as `fibersPerLoad` says, the program's testing
// count); the automatic loader puts in one with InsertFiberByLoader and pulls
// the pieces out with WithdrawFibers. Each fiber
// carries the bend stress of the present separation and breaks by the law in
// SilicaFiber.h; a break pulses the break line.
//
// Truth: the separation is that of the groove floors (the faceplate gap plus
// the grooves' combined depth); the rig logs every break with its fiber, the
// separation, the stress and the time, and appends it to `truthFile` when
// one is named (see BreakTruthFile.h).
//
// Time comes from the clock seam: the rig catches up with the clock on every
// register access, so on a virtual clock hours pass in no time.

#include <QString>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "seams/Clock.h"
#include "sim/BreakDetector.h"
#include "sim/BreakTruthFile.h"
#include "sim/FiberPopulation.h"

struct BendRigConfig {
    SilicaFiber fiber;
    // Faceplate travel per motor step, µm.
    double micronsPerStep = 1;
    // True motor positions, steps: faceplate contact, and where the motor is
    // when the program starts (12 mm open).
    int32_t contactPosition = 37419;
    int32_t startPosition = 37419 + 12000;
    // Switch positions relative to contact, and the end stops' overtravel.
    int32_t closedLimitPastContact = 150;
    int32_t openLimitFromContact = 110000;
    int32_t endStopOvertravel = 300;
    bool reverseSense = false;
    // Opening to this separation (µm) loads fresh fibers; the program's
    // smallest loading gap is 5 mm.
    double loadingGap = 5000;
    std::function<int()> fibersPerLoad;  // 1 when not given
    uint64_t seed = 1;
    // Where every break is also written as a CSV line; empty: nowhere.
    QString truthFile;
    double breakPulseSeconds = 0.001;
    double breakRecoverySeconds = 0.0002;
    double breakHoldSeconds = 0.1;
    // A bouncing contact opens again this long after it closed and stays
    // open until the motor has closed `bounceSettleSteps` further.
    double bounceReopenSeconds = 0.05;
    int32_t bounceSettleSteps = 2;
};

// One fiber break, as the rig saw it.
struct RigBreak {
    int load = 0;              // loads since the rig started (0: fibers put in before any)
    int fiber = 0;             // the fiber's place in its load, from 1
    int64_t ticks = 0;         // clock reading
    double seconds = 0;        // the same, in seconds
    int32_t truePosition = 0;  // motor steps
    double separation = 0;     // µm
    double stress = 0;         // MPa
    double inertStrength = 0;  // MPa
};

enum class RigLimit { Closed, Open };
enum class LimitFault { None, StuckActive, StuckInactive };

class BendRig {
public:
    BendRig(Clock& clock, BendRigConfig config);

    // The printer port's view.
    uint8_t ReadStatus();
    void WriteControl(uint8_t value);
    uint8_t Control() const { return control_; }

    // The truth.
    int32_t TruePosition() const { return position_; }
    double Separation() const;
    double Stress() const { return fibers_.Stress(); }
    const FiberPopulation& Fibers() const { return fibers_; }
    const std::vector<RigBreak>& Breaks() const { return breaks_; }
    // How many times the fibers have been loaded.
    int Loads() const { return loads_; }
    void ClearBreakLog() { breaks_.clear(); }
    int64_t StepsTaken() const { return steps_; }
    const BendRigConfig& Config() const { return config_; }

    // The operator and the loader. A fiber put in without a strength given
    // draws one from the fiber's distribution (unless an unbreakable one is
    // pending, see below).
    void InsertFiber();
    void InsertFiber(double inertStrength);
    // The loader's insert: one fresh fiber, or none while a missed feed is
    // pending. True when a fiber went in.
    bool InsertFiberByLoader();
    void WithdrawFibers();
    void SetLocalControl(bool local);
    void SetDisable(bool disabled);
    bool LocalControl() const { return local_; }

    // Faults for tests.
    void SetLimitFault(RigLimit limit, LimitFault fault);
    // The next `count` contacts bounce open once after closing.
    void RequestContactBounce(int count) { bouncesLeft_ = count; }

    // Faults asked for on purpose, each pending until it happens; a request
    // replaces a pending one of its kind, and a count of 0 cancels it.
    // The next `count` loader inserts put no fiber between the faceplates
    // (the loader goes through its motions all the same).
    void RequestMissedFeeds(int count);
    int MissedFeedsPending() const { return missedFeedsLeft_; }
    // The next `count` fibers put in without a given strength (the loader's,
    // the operator's loads, one by hand) never break, however far closed.
    void RequestUnbreakableFibers(int count);
    int UnbreakableFibersPending() const { return unbreakableLeft_; }
    // The drive's local/remote switch goes to `local` once the step input
    // has risen `steps` more times (the drive obeys those, ignores the next
    // ones when it went local), or once `seconds` more have passed on the
    // clock. At most one such change is pending; 0 makes it now.
    void RequestLocalControlAfterSteps(int32_t steps, bool local = true);
    void RequestLocalControlAfterSeconds(double seconds, bool local = true);
    bool LocalControlChangePending() const { return localChange_.has_value(); }
    // The switch position the pending change goes to.
    bool LocalControlChangeTo() const { return localChange_ && localChange_->local; }
    // What is left of the pending change: step rises, or seconds as of the
    // rig's last look at the clock; -1 when the change is not of that kind.
    int32_t LocalControlStepsLeft() const;
    double LocalControlSecondsLeft() const;
    // Brings the rig up to the clock's present, as any register access does:
    // for one watching a timed change come when the program is not busy
    // with the port.
    void CatchUpWithClock() { CatchUp(clock_.Now()); }
    // Cancels every pending request (missed feeds, unbreakable fibers, the
    // local/remote change, contact bounces).
    void ClearFaultRequests();

    // The inert strength of an unbreakable fiber.
    static constexpr double kUnbreakable = std::numeric_limits<double>::infinity();

private:
    void CatchUp(int64_t now);
    void Step(bool directionLine, int64_t now);
    void SeparationChanged(int64_t now);
    void LoadFreshFibers();
    double NextInertStrength();
    void ApplyLocalControlChange(bool local);
    void RecordBreaks(int64_t at);
    bool LimitActive(RigLimit limit) const;
    bool ContactActive() const;
    int64_t Ticks(double seconds) const;

    Clock& clock_;
    BendRigConfig config_;
    std::mt19937_64 random_;
    FiberPopulation fibers_;
    BreakDetector detector_;
    std::vector<RigBreak> breaks_;
    BreakTruthFile truthFile_;
    int loads_ = 0;

    int64_t time_ = 0;
    bool started_ = false;
    int32_t position_;
    int64_t steps_ = 0;
    uint8_t control_ = 0;
    bool local_ = false;
    bool disabled_ = false;
    bool armed_ = false;  // closed below the loading gap since the last load
    LimitFault closedFault_ = LimitFault::None;
    LimitFault openFault_ = LimitFault::None;

    int missedFeedsLeft_ = 0;
    int unbreakableLeft_ = 0;
    struct LocalControlChange {
        bool local = true;
        int32_t stepsLeft = -1;  // -1: by time
        int64_t at = -1;         // clock reading; -1: by steps
    };
    std::optional<LocalControlChange> localChange_;

    int bouncesLeft_ = 0;
    int32_t bounceOffset_ = 0;  // steps the contact has sprung back
    int64_t reopenAt_ = -1;
    bool contactMade_ = false;
};

// The seed of the simulated apparatus from the setting's text: the number
// when it is one, else a fresh random seed (every run differs).
uint64_t BendRigSeed(const QString& settingText);

#include "sim/sc/ControllerModel.h"

#include <algorithm>
#include <cmath>

using namespace ControllerCodec;

namespace {

constexpr int kRing = 4096;

int Sign(int64_t value) {
    return value > 0 ? 1 : value < 0 ? -1 : 0;
}

bool IsSwitchText(const QByteArray& text) {
    return text.size() == 4 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c == '0' || c == '1'; });
}

bool IsHexText(const QByteArray& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    });
}

// How many hex digits the arguments of a command must have; -1 for the
// commands whose arguments are not checked this way.
int ArgumentDigits(char letter) {
    switch (letter) {
        case 's':
            return 8;
        case 'M':
            return 8 + 8 + 2 + 2;
        case 'm':
            return 8 + 8 + 6 * 8 + 2 + 2;
        case 'p':
        case 'v':
            return 8;
        case 'W':
            return 2 + 2;
        case 'w':
            return 2;
        case 'l':
            return 1 + 4 + 4 + 4;
        default:
            return -1;
    }
}

bool IsRate(double value) {
    return std::isfinite(value) && value >= 0;
}

}  // namespace

ControllerModel::ControllerModel(ControllerConfig config)
    : config_(config),
      rig_(config.mode, config.seed, config.rig),
      recordSpacing_(config.recordSpacing) {
    rig_.WriteTruthTo(config.truthFile);
    // The converter has been sampling since power-on.
    for (int i = 0; i < kRing; ++i) Sample();
}

std::vector<QByteArray> ControllerModel::Receive(QByteArrayView bytes) {
    std::vector<QByteArray> replies;
    for (const char c : bytes) {
        if (c != '\r') {
            if (c != '\n' && c != ' ')
                pending_ += c;
            continue;
        }
        const QByteArray line = pending_;
        pending_.clear();
        if (line.isEmpty())
            continue;
        const QByteArray reply = Run(line);
        if (!reply.isEmpty())
            replies.push_back(reply);
    }
    return replies;
}

QByteArray ControllerModel::Reply(char letter, const QByteArray& data) const {
    return letter + data + "\r\n";
}

bool ControllerModel::WellFormed(char letter, const QByteArray& args) const {
    const int digits = ArgumentDigits(letter);
    if (digits >= 0 && (args.size() != digits || !IsHexText(args)))
        return false;
    FieldReader fields(args);
    switch (letter) {
        case 'S':
            return IsSwitchText(args);
        case 'M': {
            fields.Skip(8);
            return IsRate(fields.Real());
        }
        case 'm': {
            fields.Skip(8);
            if (!IsRate(fields.Real()))
                return false;
            for (int i = 0; i < 6; ++i)
                if (!std::isfinite(fields.Real()))
                    return false;
            return true;
        }
        case 'p':
            return IsRate(fields.Real());
        case 'v': {
            const double inverse = fields.Real();
            return std::isfinite(inverse) && inverse > 0;
        }
        case 'l': {
            fields.Skip(1);
            const int averaging = fields.Hex(4) & 0xFFFF;
            return averaging >= 1 && averaging <= 256;
        }
        default:
            return true;
    }
}

QByteArray ControllerModel::Run(QByteArray line) {
    const char letter = line[0];
    const QByteArray args = line.mid(1);
    // The firmware checks a command's fields before it acts on any of them:
    // a line with a field missing, a character that is not a hex digit, a
    // rate that is not a number or an averaging count it cannot do is
    // dropped whole, with no echo and nothing changed, so the program waits
    // for a reply that never comes rather than running half a command.
    if (!WellFormed(letter, args)) {
        ++refused_;
        return {};
    }
    FieldReader fields(args);
    const bool statusRequest = letter == '?' || letter == 'L' || letter == 'F' || letter == 'A';
    if (statusRequest && config_.virtualStep > 0)
        Advance(config_.virtualStep);
    switch (letter) {
        case 'V':
            return "V\r\nKorvane System Controller firmware version " +
                   config_.firmware.toLatin1() + "\r";
        case '?':
            return Reply('?', EncodeStatus({state_, counter_, BreaksRecorded()}));
        case 'L':
            return Reply('L',
                         EncodeLoadStatus({state_, counter_, LoadSum(), maxLoadSum_, ClockMs()}));
        case 'F':
            return Reply('F', FullStatus(LoadSum()));
        case 'A':
            return Reply('A', FullStatus(AveragedLoadSum()));
        case 'S':
            switches_ = QString::fromLatin1(args);
            return {};
        case 's':
            counter_ = fields.Hex(8);
            return {};
        case 'M':
        case 'm': {
            Move move;
            move.target = fields.Hex(8);
            move.profile = letter == 'm';
            move.rate = fields.Real();
            move.initialRate = move.rate;
            if (move.profile)
                for (double& value : move.values) value = fields.Real();
            move.stopMask = fields.Hex(2);
            move.fibers = fields.Hex(2);
            StartMove(move);
            return {};
        }
        case 'p':
            return Reply('p', RealHex(kProfileClock));
        case 'X':
            if (moving_ && !move_.fullSpeedSent) {
                move_.rate *= 2;
                move_.fullSpeedSent = true;
            }
            return {};
        case '!':
            if (moving_)
                Finish(args == "!" ? State::Break : State::StoppedByUser);
            return {};
        case 'g':
            if (moving_ && move_.paused) {
                move_.paused = false;
                state_ = State::Moving;
            }
            return {};
        case 'R':
            return Reply('R', Hex(uint32_t(InputByte()), 2));
        case 'W':
            WriteOutputs(fields.Hex(2) & 0xFF);
            return Reply('W', {});
        case 'w':
            loader_ = fields.Hex(2) & 0xFF;
            WriteLoader(loader_);
            return Reply('w', {});
        case 'v':
            // The firmware takes up a new factor on its next timer update.
            pendingFactor_ = 1 / double(fields.Real());
            pendingFactorAt_ = Time() + config_.speedFactorDelay;
            TakeDueSpeedFactor();
            return {};
        case 'l': {
            channel_ = fields.Hex(1) & 0xF;
            samples_ = fields.Hex(4) & 0xFFFF;
            SumLatestSamples();
            const int third = fields.Hex(4);  // FFFF reads as -1: no recording
            capacity_ = third > 0 ? std::min(third, kMaxRecords) : -1;
            threshold_ = fields.Hex(4) & 0xFFFF;
            records_.clear();
            recordNext_ = 0;
            maxLoadSum_ = 0;
            return Reply('l', {});
        }
        case 'r': {
            QByteArray data;
            for (const RecordedBreak& b : breaks_) data += EncodeBreak(b);
            return Reply('r', data);
        }
        case 'z':
            return Reply('z', EncodeRecordCount({RecordsKept(), recordSpacing_}));
        case 'Z':
            WriteUploadTruth();
            return 'Z' + Upload();
        default:
            return {};
    }
}

void ControllerModel::WriteLoader(int byte) {
    switch (loaderModel_.Write(uint8_t(byte))) {
        case LoaderModel::Event::FiberInserted:
            if (rig_.Mode() == RigMode::Bend)
                rig_.InsertFiber();
            break;
        case LoaderModel::Event::FiberWithdrawn:
            if (rig_.Mode() == RigMode::Bend)
                rig_.LoadFibers(0);
            break;
        case LoaderModel::Event::None:
            break;
    }
}

void ControllerModel::StartMove(const Move& requested) {
    move_ = requested;
    move_.direction = Sign(int64_t(move_.target) - counter_);
    move_.startTime = Time();
    move_.startCounter = counter_;
    rig_.MarkMoveStart(Time());
    breaks_.clear();
    breakCount_ = 0;
    if (rig_.localControl)
        return Finish(State::LocalControl);
    if (move_.direction == 0)
        return Finish(State::TargetReached);

    // The operator puts fresh specimens in before a run that expects them.
    if (rig_.Mode() == RigMode::Bend) {
        if (move_.fibers > 0 && rig_.UnbrokenFibers() == 0)
            rig_.LoadFibers(move_.fibers);
    } else if (TrueDirection(move_.direction) > 0 && !rig_.SpecimenReady() &&
               (rig_.Mode() == RigMode::Tensile || capacity_ > 0)) {
        // A strip or pullout specimen goes in before a recorded pull, not
        // before the zeroing's back-off, which would use up its lead-in.
        rig_.MountSpecimen();
    }
    maxLoadSum_ = 0;
    peakClockMs_ = ClockMs();
    peakPosition_ = counter_;
    if (capacity_ > 0) {
        records_.clear();
        recordNext_ = 0;
        recordOrigin_ = counter_;
        lastRecordPosition_ = counter_;
    }
    moving_ = true;
    state_ = State::Moving;
    const int stop = StopCondition();
    if (stop >= 0)
        Finish(stop);
}

void ControllerModel::Finish(int state) {
    moving_ = false;
    move_.paused = false;
    state_ = state;
}

void ControllerModel::WriteOutputs(int byte) {
    // The output port's lines go to the drive as they are: a rise of the
    // step line steps the motor the way the direction line says, whether
    // the firmware or the program (pulsing by hand) made it.
    const bool rise = (byte & 0x02) && !(output_ & 0x02);
    output_ = byte;
    if (!rise || rig_.localControl)
        return;
    // On a normally wired drive a high direction line closes.
    const bool closing = ((byte & 0x08) != 0) != config_.reversedWiring;
    rig_.Step(closing ? -1 : 1);
}

void ControllerModel::PressPause() {
    if (!moving_)
        return;
    move_.paused = true;
    state_ = State::Paused;
}

int ControllerModel::TrueDirection(int counterDirection) const {
    return config_.reversedWiring != ReverseSense() ? -counterDirection : counterDirection;
}

bool ControllerModel::Closing() const {
    return TrueDirection(move_.direction) < 0;
}

int ControllerModel::StopCondition() const {
    if (rig_.localControl)
        return State::LocalControl;
    if (Closing() ? rig_.ClosedLimit() : rig_.OpenLimit())
        return State::HardLimit;
    if (BendTester() && Closing()) {
        if (rig_.Contact())
            return State::Contact;
        if ((move_.stopMask & 0x10) && rig_.disableSwitch)
            return State::NotSafe;
    }
    return -1;
}

double ControllerModel::StepRate() const {
    if (!moving_ || move_.paused)
        return 0;
    if (move_.profile)
        return move_.initialRate;
    return TimedStepRate();
}

double ControllerModel::TimedStepRate() const {
    const double wanted = std::min(move_.rate * speedFactor_, config_.maxStepRate);
    if (config_.stepClock <= 0 || wanted <= 0)
        return wanted;
    const double divider = std::max(1.0, std::round(config_.stepClock / wanted));
    return config_.stepClock / divider;
}

void ControllerModel::TakeDueSpeedFactor() {
    if (pendingFactorAt_ < 0 || Time() < pendingFactorAt_ - 1e-9)
        return;
    speedFactor_ = pendingFactor_;
    pendingFactorAt_ = -1;
}

int32_t ControllerModel::ProfilePosition() const {
    const auto& [a, b, c, d, e, f] = move_.values;
    (void)e;
    (void)f;
    const double t = Time() - move_.startTime;
    // The profile values make the controller's clock tick at which the
    // fiber reaches each gap g (steps, from the offset D) equal to
    // A/g + A·B/g²; C is the tick of the starting gap, plus a half for
    // rounding. Solving for g gives the position due now.
    const double u = (c - 0.5) + t * kProfileClock;
    double gap = std::nan("");
    if (a > 0 && u > 0)
        gap = b > 0 ? (a + std::sqrt(a * a + 4 * u * a * b)) / (2 * u) : a / u;
    double due = gap + d;
    if (!std::isfinite(due))
        due = move_.startCounter + move_.direction * move_.initialRate * t;
    const double low = std::min<double>(move_.startCounter, move_.target);
    const double high = std::max<double>(move_.startCounter, move_.target);
    return int32_t(std::llround(std::clamp(due, low, high)));
}

int ControllerModel::StepsDue(double dt) {
    if (move_.profile) {
        const int64_t ahead = (int64_t(ProfilePosition()) - counter_) * move_.direction;
        return int(std::clamp<int64_t>(ahead, 0, int64_t(config_.maxStepRate * dt)));
    }
    move_.stepCredit += TimedStepRate() * dt;
    const double steps = std::floor(move_.stepCredit);
    move_.stepCredit -= steps;
    return int(steps);
}

double ControllerModel::StepMotor(double dt) {
    const int steps = StepsDue(dt);
    // The fibers carry each step's stress for its share of the tick, so a
    // break is recorded at the step it happened on.
    const double slice = steps > 0 ? dt / steps : 0;
    double aged = 0;
    for (int i = 0; i < steps && counter_ != move_.target; ++i) {
        counter_ += move_.direction;
        rig_.Step(TrueDirection(move_.direction));
        const int stop = StopCondition();
        if (stop >= 0) {
            Finish(stop);
            return aged;
        }
        AgeFibers(slice);
        aged += slice;
        if (!moving_)
            return aged;  // the last expected break ended the move
    }
    if (counter_ == move_.target)
        Finish(State::TargetReached);
    return aged;
}

void ControllerModel::AgeFibers(double seconds) {
    const int breaks = rig_.Advance(std::max(0.0, seconds), Time());
    if (breaks > 0)
        OnBreaks(breaks);
}

void ControllerModel::OnBreaks(int count) {
    // Breaks are watched on a bend tester when the move asks for it.
    if (!moving_ || !(move_.stopMask & 0x04) || !BendTester())
        return;
    for (int i = 0; i < count; ++i) {
        ++breakCount_;
        const int32_t sinceStart = ClockMs() - int32_t(std::llround(move_.startTime * 1000));
        if (int(breaks_.size()) < kMaxBreaks)
            breaks_.push_back({counter_, sinceStart});
    }
    if (breakCount_ >= std::max(1, move_.fibers))
        Finish(State::Break);
}

// The sum of the latest `samples_` samples is kept as they come, because
// it is read at every millisecond's tick (the move's maximum) and may span
// 256 samples.
void ControllerModel::Sample() {
    const int sample = rig_.Sample(channel_, Time());
    const int window = AveragingWindow();
    if (window > 0)
        loadSum_ += sample - converter_[(converterNext_ + kRing - size_t(window)) % kRing];
    converter_[converterNext_] = sample;
    converterNext_ = (converterNext_ + 1) % kRing;
}

int ControllerModel::AveragingWindow() const {
    return std::clamp(samples_, 0, kRing);
}

void ControllerModel::SumLatestSamples() {
    loadSum_ = 0;
    for (int i = 1; i <= AveragingWindow(); ++i)
        loadSum_ += converter_[(converterNext_ + kRing - size_t(i)) % kRing];
}

int32_t ControllerModel::LoadSum() const {
    return int32_t(loadSum_);
}

int32_t ControllerModel::AveragedLoadSum() const {
    // The mean of sixteen readings' worth of samples, as one reading.
    const int window = std::min(kRing, 16 * samples_);
    double sum = 0;
    for (int i = 1; i <= window; ++i) sum += converter_[(converterNext_ + kRing - i) % kRing];
    return int32_t(std::llround(sum / window * samples_));
}

void ControllerModel::Record() {
    const int spacing = std::max(recordSpacing_, 1);
    if (capacity_ <= 0 || std::abs(counter_ - lastRecordPosition_) < spacing)
        return;
    lastRecordPosition_ = counter_;
    const RecordEntry entry{LoadSum(), counter_, rig_.Load()};
    if (int(records_.size()) < capacity_) {
        records_.push_back(entry);
    } else {
        // A full buffer keeps the latest records.
        records_[recordNext_] = entry;
        recordNext_ = (recordNext_ + 1) % size_t(capacity_);
    }
}

QByteArray ControllerModel::Upload() const {
    QByteArray bytes;
    int32_t previous = recordOrigin_;
    for (size_t i = 0; i < records_.size(); ++i) {
        const RecordEntry& r = records_[(recordNext_ + i) % records_.size()];
        // Increments count from the start of the pull; a buffer that
        // wrapped starts with one large step, as far as 16 bits reach.
        const int64_t increment = std::clamp<int64_t>(int64_t(r.position) - previous, 0, 0xFFFF);
        bytes += EncodeForceRecord({uint32_t(std::max(0, r.loadSum)), uint32_t(increment)});
        previous = r.position;
    }
    return bytes;
}

void ControllerModel::WriteUploadTruth() {
    std::vector<UploadTruthRecord> truth;
    truth.reserve(records_.size());
    for (size_t i = 0; i < records_.size(); ++i) {
        const RecordEntry& r = records_[(recordNext_ + i) % records_.size()];
        truth.push_back({r.position - recordOrigin_, r.trueLoad, r.loadSum});
    }
    rig_.AppendUploadTruth(truth);
}

QByteArray ControllerModel::FullStatus(int32_t loadSum) const {
    ControllerCodec::FullStatus s;
    s.state = state_ & 0xF;
    s.loadSum = loadSum;
    s.stepRate = float(StepRate());
    s.samples = samples_;
    s.clockMs = ClockMs();
    s.channel = channel_;
    s.threshold = threshold_;
    s.position = counter_;
    s.peakClockMs = peakClockMs_;
    s.peakPosition = peakPosition_;
    return EncodeFullStatus(s);
}

int ControllerModel::InputByte() const {
    int bits = 0;
    if (rig_.jogPlus)
        bits |= 0x01;
    if (rig_.key)
        bits |= 0x02;
    if (rig_.jogMinus)
        bits |= 0x04;
    if (rig_.disableSwitch)
        bits |= 0x08;
    if (rig_.ClosedLimit())
        bits |= 0x10;
    if (rig_.OpenLimit())
        bits |= 0x20;
    if (rig_.BreakLine(Time()))
        bits |= 0x40;
    if (rig_.Contact())
        bits |= 0x80;
    return bits;
}

bool ControllerModel::Stationary() const {
    if (!moving_ || move_.paused)
        return true;
    return !move_.profile && move_.rate * speedFactor_ == 0;
}

void ControllerModel::Tick() {
    TakeDueSpeedFactor();
    ++ms_;
    const double dt = 0.001;
    const bool stepping = moving_ && !move_.paused;
    const double aged = stepping ? StepMotor(dt) : 0;
    AgeFibers(dt - aged);
    Sample();
    if (stepping)
        Record();  // also the last steps of a move that just ended
    if (!moving_)
        return;
    const int32_t sum = LoadSum();
    if (sum > maxLoadSum_) {
        maxLoadSum_ = sum;
        peakClockMs_ = ClockMs();
        peakPosition_ = counter_;
    }
    // The load threshold of the acquisition set-up stops the move.
    if (sum >= int64_t(threshold_) * samples_)
        Finish(State::LoadTooHigh);
}

void ControllerModel::Hold(int64_t ms) {
    // Nothing moves: the specimens age at a constant stress, and only the
    // converter's latest samples matter.
    ms_ += ms;
    const int breaks = rig_.Advance(double(ms) / 1000, Time());
    if (breaks > 0)
        OnBreaks(breaks);
    for (int64_t i = 0; i < std::min<int64_t>(ms, kRing); ++i) Sample();
}

void ControllerModel::Advance(double seconds) {
    pendingSeconds_ += seconds;
    int64_t ticks = int64_t(std::floor(pendingSeconds_ * 1000 + 1e-9));
    pendingSeconds_ -= double(ticks) / 1000;
    while (ticks > 0) {
        if (Stationary() && ticks > 2) {
            // Long waits (static fatigue) go in jumps of at most half the
            // time to the next break, so breaks still land on their tick.
            const double toBreak = rig_.TimeToNextBreak();
            const double jumpMs = std::min(double(ticks - 1), std::floor(toBreak * 500));
            if (jumpMs >= 2) {
                Hold(int64_t(jumpMs));
                ticks -= int64_t(jumpMs);
                continue;
            }
        }
        Tick();
        --ticks;
    }
}

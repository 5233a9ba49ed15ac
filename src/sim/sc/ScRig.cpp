/*
 * Computes what the physical apparatus does at each motor position and instant. The true position
 * changes only through Step or SetTruePosition; in tensile mode Step may also let the grips slip.
 * The mode then decides which quantities derive from that position: bend stress on a fiber
 * population, tensile strain solved from carriage travel, or strip and pullout force curves.
 * Advance lets the fibers age at the present stress and logs each break. Sample turns the load on
 * a channel into noisy, clamped converter counts. Specimens draw on one generator, and converter
 * noise draws on a second, so sampling never shifts the specimen sequence.
 */
#include "sim/sc/ScRig.h"

#include "sim/BendRig.h"
#include "sim/sc/TensileTruthLine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

ScRig::ScRig(RigMode mode, uint64_t seed, RigConstants constants)
    : mode_(mode),
      k_(constants),
      random_(seed),
      noise_(seed ^ 0x9E3779B97F4A7C15ull),
      truePosition_(mode == RigMode::Bend ? constants.bendStart : constants.tensileStart),
      fibers_(constants.fiber) {}

void ScRig::AppendUploadTruth(const std::vector<UploadTruthRecord>& records) {
    if (!truth_.Path().isEmpty())
        truth_.AppendBlock(UploadTruthHeader(), UploadTruthLines(records, k_.micronsPerStep));
}

bool ScRig::ClosedLimit() const {
    // Both limit lines go active together when the drive is under local control.
    const int64_t limit = mode_ == RigMode::Bend ? k_.bendClosedLimit : k_.tensileClosedLimit;
    // Local control forces both limit lines active, whatever the position.
    return localControl || truePosition_ <= limit;
}

bool ScRig::OpenLimit() const {
    const int64_t limit = mode_ == RigMode::Bend ? k_.bendOpenLimit : k_.tensileOpenLimit;
    return localControl || truePosition_ >= limit;
}

bool ScRig::Contact() const {
    return mode_ == RigMode::Bend && truePosition_ <= 0;
}

void ScRig::LoadFibers(int count) {
    fibers_.Clear();
    if (count > 0)
        ++loads_;
    // Each fiber gets its own strength draw, and the fibers are then set to the stress of the
    // present position.
    for (int i = 0; i < count; ++i) fibers_.Add(DrawInertStrength(k_.fiber, random_));
    fibers_.SetStress(PresentStress());
}

void ScRig::InsertFiber() {
    fibers_.Add(DrawInertStrength(k_.fiber, random_));
    fibers_.SetStress(PresentStress());
}

int ScRig::UnbrokenFibers() const {
    return fibers_.Intact();
}

void ScRig::MountSpecimen() {
    fibers_.Clear();
    // The mounted specimen keeps a copy of the set-up, so later edits through NextSpecimen affect
    // only the next mount.
    specimen_ = k_.tensile;
    slipped_ = 0;
    ++specimens_;
    if (mode_ == RigMode::Tensile) {
        SilicaFiber length = k_.fiber;
        length.weibullScaleMPa = k_.tensileWeibullScale;
        length.weibullModulus = k_.tensileWeibullModulus;
        // A forced strength still uses up its draw, so the specimens after
        // it are those the seed gives without it.
        const double drawn = DrawInertStrength(length, random_);
        fibers_.Add(specimen_.forcedStrength > 0 ? specimen_.forcedStrength : drawn);
    }
    std::normal_distribution<double> scatter(1.0, k_.specimenScatter);
    // The scatter is drawn in every mode. Its factor is clamped to 0.5..1.5, so no specimen's
    // strip or pullout force goes to zero or more than half above its mean.
    specimenScale_ = std::clamp(scatter(random_), 0.5, 1.5);
    if (mode_ == RigMode::Strip)
        DrawStickSlip();
    mounted_ = true;
    spent_ = false;
    // Travel and pull distance count from here, so a fresh specimen starts with zero travel.
    mountPosition_ = truePosition_;
    fibers_.SetStress(PresentStress());
}

bool ScRig::SpecimenReady() const {
    if (!mounted_ || spent_)
        return false;
    switch (mode_) {
        case RigMode::Tensile:
            return fibers_.Count() > 0 && fibers_.Intact() > 0;
        case RigMode::Strip:
            return PullDistance() < k_.leadIn + k_.stripLength;
        case RigMode::Pullout:
            return PullDistance() < k_.leadIn + k_.pulloutLength;
        case RigMode::Bend:
            break;
    }
    return false;
}

double ScRig::StressAtStrain(double strain, double alpha) const {
    // The GPa modulus times 1000 gives MPa. The second-order term stiffens the glass: with alpha 3
    // at strain 0.02, the stress is 6% above linear.
    return 1000 * k_.fiber.modulusGPa * strain * (1 + alpha * strain);
}

double ScRig::GlassArea() const {
    // The diameter is in µm, so dividing by 2000 gives the radius in mm. For example, 125 µm gives
    // 0.0625 mm and about 0.0123 mm²; MPa times mm² is N.
    const double radius = k_.fiber.fiberDiameter / 2000;  // mm
    return std::numbers::pi * radius * radius;
}

double ScRig::BendStress() const {
    // The separation counts from the faceplates' touch, plus the grooves.
    const double separation = double(truePosition_) * k_.micronsPerStep + k_.fiber.grooveDepth;
    return ::BendStress(k_.fiber, separation);
}

double ScRig::GlassLoadAt(double strain) const {
    return GlassArea() * StressAtStrain(strain, k_.modulusATension);
}

double ScRig::SpecimenLoadAt(double strain) const {
    return GlassLoadAt(strain) + specimen_.coatingEA * strain;
}

double ScRig::StrainAt(double travel, double slipped) const {
    StrainMemo& memo = strainMemo_;
    // The memo is recomputed only when the travel, the slip or the specimen count changes.
    // Mounting a new specimen therefore invalidates it even at the same travel.
    if (travel != memo.travel || slipped != memo.slipped || specimens_ != memo.specimen)
        memo = {travel, slipped, specimens_, SolveStrain(travel, slipped)};
    return memo.strain;
}

double ScRig::SolveStrain(double travel, double slipped) const {
    const double extension = travel - 1000 * specimen_.slack - slipped;  // µm
    // Travel that the slack or the grip slip has absorbed leaves the fiber unloaded.
    if (extension <= 0)
        return 0;  // slack
    // The carriage travel is shared by the fiber, the load train and the
    // grips as they seat: L·ε + compliance·P + seat(P) = extension, with
    // the load P rising with ε. The grips give most of their seating travel
    // below about seatLoad, so the load train is softest at first.
    const double length = specimen_.gaugeLength * 1000;
    const double seatLoad = std::max(specimen_.seatLoad, 1e-6);
    auto excess = [&](double strain) {
        const double load = SpecimenLoadAt(strain);
        const double seat =
            specimen_.seatTravel > 0 ? specimen_.seatTravel * (1 - std::exp(-load / seatLoad)) : 0;
        return length * strain + k_.compliance * load + seat - extension;
    };
    double low = 0;
    // Strain cannot exceed extension over length, because the compliance and seating terms only
    // add travel. With no slack, 1000 µm of travel on a 500 mm gauge bounds it at 0.002.
    double high = extension / length;
    // Sixty halvings shrink the bracket by 2^-60, below any difference that matters here.
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2;
        (excess(mid) > 0 ? high : low) = mid;
    }
    return (low + high) / 2;
}

double ScRig::TensileStrain() const {
    if (mode_ != RigMode::Tensile || !SpecimenReady())
        return 0;
    return StrainAt(Travel(), slipped_);
}

double ScRig::TensileStress() const {
    return StressAtStrain(TensileStrain(), k_.modulusATension);
}

double ScRig::GlassLoad() const {
    return GlassLoadAt(TensileStrain());
}

double ScRig::Travel() const {
    return double(truePosition_ - mountPosition_) * k_.micronsPerStep;
}

double ScRig::PullDistance() const {
    return Travel() / 1000;
}

void ScRig::Step(int direction) {
    // Backing the carriage after it has pulled past the mount leaves a strip or pullout specimen
    // spent for good.
    if (direction < 0 && (mode_ == RigMode::Strip || mode_ == RigMode::Pullout) && mounted_ &&
        truePosition_ > mountPosition_)
        spent_ = true;
    truePosition_ += direction;
    // The slip is checked after each step, so the load a step brings is relieved before anything
    // reads it.
    if (mode_ == RigMode::Tensile && specimen_.slipLoad > 0 &&
        slipped_ < specimen_.slipTravel && SpecimenReady())
        SlipGrips();
}

void ScRig::SlipGrips() {
    const double travel = Travel();
    auto load = [&](double slipped) { return SpecimenLoadAt(StrainAt(travel, slipped)); };
    if (load(slipped_) <= specimen_.slipLoad)
        return;
    // The fiber slides until the grip holds again at the lower load (the
    // same load when nothing drops: a plateau), or its travel is used up.
    const double holds = specimen_.slipLoad * (1 - std::clamp(specimen_.slipDrop, 0.0, 1.0));
    double low = slipped_;
    double high = specimen_.slipTravel;
    // If sliding the full slip travel still leaves the load at or above the holding load, all of
    // it is used.
    if (load(high) >= holds) {
        slipped_ = high;
        return;
    }
    for (int i = 0; i < 40; ++i) {
        // The bisection keeps the load above the holding load at low and at or below it at high.
        // Taking high leaves the load no higher than where the grip holds.
        const double mid = (low + high) / 2;
        (load(mid) > holds ? low : high) = mid;
    }
    slipped_ = high;
}

double ScRig::SpecimenLoad() const {
    if (!mounted_ || spent_)
        return 0;
    const double x = PullDistance();
    switch (mode_) {
        case RigMode::Tensile:
            return SpecimenLoadAt(TensileStrain());
        case RigMode::Strip: {
            const double into = x - k_.leadIn;
            if (into <= 0 || into >= k_.stripLength)
                return 0;  // not yet bitten, or the coating is off
            // The force rises over the first 0.5 mm, then falls linearly to two thirds of the peak
            // at the strip length. At 12.5 mm into 25 mm, the trend is 0.833 of the peak before
            // the sawtooth.
            return k_.stripPeak * specimenScale_ * std::min(1.0, into / 0.5) *
                   (1 - into / (3 * k_.stripLength)) * StickSlip(into);
        }
        case RigMode::Pullout: {
            const double into = x - k_.leadIn;
            if (into <= 0)
                return 0;
            const double debond = 0.3;  // mm of elastic rise before the coating lets go
            if (into < debond)
                return k_.pulloutPeak * specimenScale_ * into / debond;
            const double left = 1 - (into - debond) / (k_.pulloutLength - debond);
            return std::max(0.0, k_.pulloutFriction * specimenScale_ * left);
        }
        case RigMode::Bend:
            break;
    }
    return 0;
}

void ScRig::DrawStickSlip() {
    slipAt_.assign(1, 0.0);
    slipDrop_.assign(1, 0.0);  // the first rise to the peak holds
    // The floor on the spacing keeps each gap positive, so the loop below ends.
    const double spacing = std::max(k_.stickSlipSpacing, 0.01);
    std::uniform_real_distribution<double> gap(0.5 * spacing, 1.5 * spacing);
    // Each drop lies between 20% and 100% of the configured largest drop.
    std::uniform_real_distribution<double> drop(0.2 * k_.stickSlipDrop, k_.stickSlipDrop);
    // Slips are drawn until one lies at or past the strip length, so every point in the coating
    // falls between two of them.
    while (slipAt_.back() < k_.stripLength) {
        slipAt_.push_back(slipAt_.back() + gap(random_));
        slipDrop_.push_back(drop(random_));
    }
}

double ScRig::StickSlip(double x) const {
    // A sawtooth: after each slip the force builds up again from its fallen
    // value to the full trend, where the coating lets go once more.
    const auto next = std::upper_bound(slipAt_.begin(), slipAt_.end(), x);
    // Before the first slip, or past the last, the force follows its trend unchanged.
    if (next == slipAt_.begin() || next == slipAt_.end())
        return 1;
    const size_t i = size_t(next - slipAt_.begin()) - 1;
    const double built = (x - slipAt_[i]) / (*next - slipAt_[i]);
    // For slips at 0.4 and 0.8 mm with a drop of 0.05, x = 0.6 is half rebuilt and gives 1 −
    // 0.05·0.5 = 0.975.
    return 1 - slipDrop_[i] * (1 - built);
}

double ScRig::Load() const {
    return Load(k_.loadChannel);
}

double ScRig::Load(int channel) const {
    if (channel < 0 || channel >= int(hangingLoad.size()))
        return 0;
    // Only the load train's channel carries the specimen; each channel adds its hanging mass.
    const double specimen = channel == k_.loadChannel ? SpecimenLoad() : 0;
    return specimen + hangingLoad[size_t(channel)];
}

void ScRig::Hang(double newtons, int channel) {
    if (channel < 0)
        channel = k_.loadChannel;
    // A channel beyond the array is ignored.
    if (channel < int(hangingLoad.size()))
        hangingLoad[size_t(channel)] = newtons;
}

void ScRig::SetZeroDrift(double auPerSecond, double now) {
    // The drift at the old rate is folded in first, so the offset stays continuous. For example, 2
    // au/s from t = 0 changed at t = 10 keeps 20 au.
    driftSoFar_ += driftRate_ * (now - driftStart_);
    driftStart_ = now;
    driftRate_ = auPerSecond;
}

double ScRig::CellOffset(int channel, double now) const {
    return k_.cells[size_t(channel)].offset + driftSoFar_ + driftRate_ * (now - driftStart_);
}

double ScRig::PresentStress() const {
    // Bend stress applies whether or not fibers are loaded; strip and pullout put no stress on
    // glass.
    if (mode_ == RigMode::Bend)
        return BendStress();
    if (mode_ == RigMode::Tensile && SpecimenReady())
        return StressAtStrain(TensileStrain(), k_.modulusATension);
    return 0;
}

int ScRig::Advance(double seconds, double now) {
    // Setting the stress can break fibers at once, before any time passes.
    int breaks = fibers_.SetStress(PresentStress());
    RecordBreaks(now);
    double left = seconds;
    while (fibers_.Intact() > 0) {
        // A negative return means no break within the remaining time. Otherwise the return is the
        // time used up to the break, taken off what is left.
        const double broke = fibers_.Advance(left);
        if (broke < 0)
            break;
        ++breaks;
        RecordBreaks(now);
        left -= broke;
    }
    // The break line then stays active for the break pulse after now.
    if (breaks > 0)
        lastBreak_ = now;
    return breaks;
}

void ScRig::RecordBreaks(double now) {
    for (const int index : fibers_.JustBroken()) {
        if (mode_ == RigMode::Bend) {
            const double separation =
                double(truePosition_) * k_.micronsPerStep + k_.fiber.grooveDepth;
            const RigBreak b{loads_,
                             index + 1,
                             std::llround(now * 1000),
                             now,
                             int32_t(truePosition_),
                             separation,
                             fibers_.Stress(),
                             fibers_.InertStrength(index)};
            if (!truth_.Path().isEmpty())
                truth_.Append(b);
        } else if (mode_ == RigMode::Tensile) {
            // The fiber has just broken where it stood: its strain is the
            // one the carriage and grips held it at.
            const double strain = StrainAt(Travel(), slipped_);
            TensileBreak b;
            b.specimen = specimens_;
            b.totalLoad = SpecimenLoadAt(strain);
            b.glassLoad = GlassLoadAt(strain);
            b.stress = fibers_.Stress();
            b.strain = strain;
            b.inertStrength = fibers_.InertStrength(index);
            b.moveSeconds = now - moveStart_;
            // Strain times the gauge length in µm gives the stretch between the grips.
            b.extension = strain * specimen_.gaugeLength * 1000;
            b.truePosition = truePosition_;
            b.seconds = now;
            tensileBreaks_.push_back(b);
            if (!truth_.Path().isEmpty())
                truth_.AppendLine(TensileTruthHeader(), TensileTruthLine(b));
        }
    }
}

double ScRig::TimeToNextBreak() const {
    return fibers_.TimeToNextBreak(PresentStress());
}

int ScRig::Sample(int channel, double now) {
    if (channel < 0 || channel >= int(k_.cells.size()))
        return 0;  // nothing wired to it
    const LoadCellTruth& cell = k_.cells[size_t(channel)];
    std::normal_distribution<double> noise(0, cell.noise);
    // For example, slope 35 au/N, 2 N and offset 150 give 220 au before the noise. The rounded
    // reading is clamped to the converter's range.
    const double base = cell.slope * Load(channel) + CellOffset(channel, now);
    const double reading = std::round(base + noise(noise_));
    return int(std::clamp(reading, 0.0, double(k_.converterMax)));
}

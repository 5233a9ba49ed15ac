/*
 * Models one fiber's stress-corrosion life: Draw gives it a Weibull inert strength, Hold adds
 * damage step by step at whatever stress the caller applies, and TimeToFailure predicts what is
 * left at a fixed stress from the damage gathered so far.
 */
#include "sim/sc/FatigueFiber.h"

#include <cmath>
#include <limits>

// With the defaults n = 20, ratio 0.5 and 1000 MPa/s, τ is 0.5^21 times the Weibull scale over
// 21000.
double FatigueConstants::Tau() const {
    // Under σ = rate·t, damage reaches 1 when
    // rate^n T^(n+1) / ((n+1) σi^n τ) = 1, i.e. σf/σi = ((n+1) τ rate / σi)^(1/(n+1)).
    return std::pow(referenceRatio, n + 1) * weibullScale / ((n + 1) * referenceRate);
}

FatigueFiber::FatigueFiber(const FatigueConstants& constants, double inertStrength)
    : inert_(inertStrength), n_(constants.n), tau_(constants.Tau()) {}

FatigueFiber FatigueFiber::Draw(const FatigueConstants& constants, std::mt19937_64& random) {
    std::weibull_distribution<double> strength(constants.weibullModulus, constants.weibullScale);
    return FatigueFiber(constants, strength(random));
}

double FatigueFiber::DamageRate(double stress) const {
    if (stress <= 0)
        return 0;
    return std::pow(stress / inert_, n_) / tau_;
}

// Returns true only on the call during which the fiber breaks; later calls return false, so a
// caller counts each break once.
bool FatigueFiber::Hold(double stress, double seconds) {
    if (broken_)
        return false;
    if (stress >= inert_) {
        broken_ = true;
        return true;
    }
    damage_ += DamageRate(stress) * seconds;
    if (damage_ >= 1)
        broken_ = true;
    return broken_;
}

double FatigueFiber::TimeToFailure(double stress) const {
    if (broken_)
        return std::numeric_limits<double>::infinity();
    if (stress >= inert_)
        return 0;
    const double rate = DamageRate(stress);
    if (rate <= 0)
        return std::numeric_limits<double>::infinity();
    // The undone damage over the constant rate: damage 0.25 at 0.01 per second leaves 75 s.
    return (1 - damage_) / rate;
}

#pragma once
// A silica fiber that fails by stress corrosion. Each fiber has an inert
// strength drawn from a Weibull distribution; damage grows as
// ∫ (σ(t)/σ_inert)^n dt / τ and the fiber breaks when it reaches 1 (or at
// once when the stress reaches the inert strength). Under a constant stress
// rate the failure stress therefore rises with the rate by the power
// 1/(n+1), and a held stress fails after a finite time.

#include <cstdint>
#include <random>

struct FatigueConstants {
    double weibullModulus;  // m
    double weibullScale;    // MPa, inert strength at 63 % failure probability
    double n = 20;          // stress-corrosion exponent of silica in room air
    // τ is fixed by one reference point of the dynamic-fatigue curve: at
    // 1000 MPa/s a fiber breaks at half its inert strength (when the inert
    // strength equals the Weibull scale).
    double referenceRate = 1000;  // MPa/s
    double referenceRatio = 0.5;
    double Tau() const;
};

class FatigueFiber {
public:
    FatigueFiber(const FatigueConstants& constants, double inertStrength);
    // Draws the inert strength.
    static FatigueFiber Draw(const FatigueConstants& constants, std::mt19937_64& random);

    // Holds `stress` (MPa) for `seconds`; true when the fiber breaks.
    bool Hold(double stress, double seconds);
    // Seconds until it breaks at a constant `stress`; infinity when never.
    double TimeToFailure(double stress) const;
    bool Broken() const { return broken_; }
    double InertStrength() const { return inert_; }
    double Damage() const { return damage_; }

private:
    double DamageRate(double stress) const;
    double inert_;
    double n_;
    double tau_;
    double damage_ = 0;
    bool broken_ = false;
};

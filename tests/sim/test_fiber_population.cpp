#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "sim/FiberPopulation.h"
#include "support/WeibullFit.h"

namespace {

// Raises the stress at a constant rate, in steps of 0.5 MPa, until the fiber
// breaks; returns the stress it broke at.
double BreakAtStressRate(const SilicaFiber& constants, double inertStrength, double rate) {
    FiberPopulation fibers(constants);
    fibers.Add(inertStrength);
    const double increment = 0.5;
    for (double stress = increment;; stress += increment) {
        if (fibers.SetStress(stress) > 0 || fibers.Advance(increment / rate) >= 0)
            return stress;
    }
}

TEST(FiberPopulation, FailureStressRisesWithStressRateByThePowerOneOverNPlusOne) {
    const SilicaFiber silica;
    const double n = silica.fatigueExponent;
    const double tau = silica.FatigueTimeConstant();
    for (double strength : {9000.0, 12000.0, 14000.0}) {
        for (double rate : {1.0, 60.0, 1000.0}) {
            // Damage reaches 1 when σ^(n+1) = (n+1) σ̇ τ S^n.
            const double expected =
                std::pow((n + 1) * rate * tau * std::pow(strength, n), 1 / (n + 1));
            EXPECT_NEAR(BreakAtStressRate(silica, strength, rate) / expected, 1, 0.002)
                << strength << " MPa at " << rate << " MPa/s";
        }
    }
    // Realistic figures: a fiber of the scale strength at 60 MPa/s breaks
    // near 4.2 GPa.
    EXPECT_NEAR(BreakAtStressRate(silica, 12000, 60), 4200, 150);
}

TEST(FiberPopulation, HeldStressBreaksEachFiberAfterItsOwnLifetime) {
    const SilicaFiber silica;
    FiberPopulation fibers(silica);
    fibers.Add(12000);
    fibers.Add(11000);
    const double stress = 3500;
    fibers.SetStress(stress);
    const auto lifetime = [&](double strength) {
        return silica.FatigueTimeConstant() * std::pow(strength / stress, silica.fatigueExponent);
    };
    // The weaker fiber first, at its whole lifetime ...
    const double first = fibers.Advance(1e9);
    ASSERT_GE(first, 0);
    EXPECT_NEAR(first / lifetime(11000), 1, 1e-9);
    EXPECT_EQ(fibers.JustBroken(), std::vector<int>{1});
    // ... the other after the rest of its own; time runs out before it.
    EXPECT_LT(fibers.Advance(lifetime(12000) - first - 1), 0);
    const double second = fibers.Advance(10);
    ASSERT_GE(second, 0);
    EXPECT_NEAR(second, 1, 1e-6);
    EXPECT_EQ(fibers.Intact(), 0);
}

TEST(FiberPopulation, ReachingTheInertStrengthBreaksAtOnce) {
    SilicaFiber silica;
    silica.stressCorrosion = false;  // inert surroundings: no fatigue at all
    FiberPopulation fibers(silica);
    for (double strength : {5000.0, 7000.0, 6000.0}) fibers.Add(strength);
    EXPECT_EQ(fibers.SetStress(4999), 0);
    EXPECT_LT(fibers.Advance(1e12), 0);
    EXPECT_EQ(fibers.SetStress(6500), 2);
    EXPECT_EQ(fibers.JustBroken(), (std::vector<int>{0, 2}));
    EXPECT_EQ(fibers.Intact(), 1);
    EXPECT_EQ(fibers.SetStress(INFINITY), 1);  // faceplates closer than the loop
}

TEST(FiberPopulation, InertStrengthsFollowTheWeibullDistribution) {
    const SilicaFiber silica;
    std::mt19937_64 random(7);
    std::vector<double> strengths;
    for (int i = 0; i < 2000; ++i) strengths.push_back(DrawInertStrength(silica, random));
    const WeibullEstimate fit = FitWeibull(strengths);
    EXPECT_NEAR(fit.modulus, silica.weibullModulus, 3.5 * fit.modulusError);
    EXPECT_NEAR(fit.scale, silica.weibullScaleMPa, 3.5 * fit.scaleError);
}

}  // namespace

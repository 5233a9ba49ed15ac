/*
 * Computes the shared fiber model's elastic bend strain and stress from faceplate separation, its
 * stress-corrosion time constant, and random inert strengths. BendStress builds on BendStrain and
 * passes its infinity through when the loop cannot fit.
 */
#include "sim/SilicaFiber.h"

#include <cmath>
#include <limits>

namespace {

// The constants of the bend law, as the program computes it.
constexpr double kPi = 3.14159265358979;
constexpr double kBendConstant = 1.198;

}  // namespace

double SilicaFiber::FatigueTimeConstant() const {
    // With the defaults, 3000 × (3000/12000)^20 = 3000 × 2^-40 ≈ 2.7e-9 s.
    return fatigueRefSeconds *
           std::pow(fatigueRefStressMPa / fatigueRefStrengthMPa, fatigueExponent);
}

double BendStrain(const SilicaFiber& fiber, double separation) {
    // The coating's seat in the grooves: 250 µm at 90° gives 250 / sin 45° ≈ 353.6 µm.
    const double seat = fiber.coatingDiameter / std::sin(fiber.grooveAngle * kPi / 360);
    const double distance = separation - seat;
    // Written negated so that a NaN distance also counts as no room.
    if (!(distance > 0))
        return std::numeric_limits<double>::infinity();
    // For example, a 2000 µm separation leaves 1646.4 µm and gives 9.10 %.
    return kBendConstant * fiber.fiberDiameter / distance * 100;
}

double BendStress(const SilicaFiber& fiber, double separation) {
    const double e = BendStrain(fiber, separation) / 100;
    if (std::isinf(e))
        return e;
    return fiber.modulusGPa * 1000 * e * (1 + fiber.modulusA * e);
}

double DrawInertStrength(const SilicaFiber& fiber, std::mt19937_64& random) {
    // Uniform in (0, 1) from the top 53 bits.
    const double u = (double(random() >> 11) + 0.5) * 0x1.0p-53;
    return fiber.weibullScaleMPa * std::pow(-std::log(u), 1 / fiber.weibullModulus);
}

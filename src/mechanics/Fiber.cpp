#include "mechanics/Fiber.h"

#include <cmath>
#include <initializer_list>
#include <limits>

#include "seams/Services.h"
#include "params/Parameters.h"

FiberModelState FiberState;

namespace {

// The value of pi the results have always been computed with; kept as this
// literal so that strains and stresses match those of earlier data files.
constexpr double kPi = 3.14159265358979;
// Strain at the apex of a fiber bent between two flat plates, per unit of
// (fiber diameter / distance between the fiber axes).
constexpr double kBendConstant = 1.198;

// A division by zero or an overflow shows up as an infinite or NaN
// intermediate; the conversions that must not pass such a failure on check
// every step they took.
bool AllFinite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Sine of half the included groove angle: 1 for flat faceplates.
double GrooveHalfSine() {
    return std::sin(Param.GrooveAngle * kPi / 360);
}

// Rounds to the nearest step, halves to the even neighbour; a step count that
// is not a number or does not fit 32 bits gives 0.
int32_t RoundSteps(double steps) {
    const double rounded = std::nearbyint(steps);
    if (!(rounded >= std::numeric_limits<int32_t>::min() &&
          rounded <= std::numeric_limits<int32_t>::max()))
        return 0;
    return static_cast<int32_t>(rounded);
}

}  // namespace

void InitFiber(bool bend) {
    FiberState.bend = bend;
    Param.ModulusA = bend ? 2.125 : 3;
    FiberState.ModulusB = 0;
    FiberState.StrainCorrectionOff = false;
    Param.CoatingEA = 0;
    Param.GrooveAngle = 180;
}

double ModulusAtStrain(double strainPct) {
    const double e = strainPct / 100;
    return ((FiberState.ModulusB * e + Param.ModulusA) * e + 1) * Param.Modulus;
}

double Strain2Stress(double strainPct) {
    return ModulusAtStrain(strainPct) * 1000 * strainPct / 100;
}

double Stress2Strain(double stressMPa) {
    if (FiberState.ModulusB != 0) {
        MsgBox(
            QStringLiteral("Second order modulus correction not implemented in Stress2Strain. ") +
                QStringLiteral("Correction is now disabled. Stress values are not reliable."),
            Mb::Exclamation, QString());
        FiberState.ModulusB = 0;
    }
    const double linear = stressMPa / (1000 * Param.Modulus);
    // A division by zero or an overflow is handed to the caller as a
    // non-finite strain; it says nothing about the correction term, so it
    // must neither warn nor switch the correction off.
    if (!std::isfinite(linear))
        return linear * 100;
    double x = linear;
    const double alpha = Param.ModulusA;
    if (alpha != 0 && !FiberState.StrainCorrectionOff) {
        const double d = 1 + 4 * alpha * stressMPa / (1000 * Param.Modulus);
        if (!std::isfinite(d))
            return std::numeric_limits<double>::quiet_NaN();
        if (d >= 0) {
            // Positive root of alpha*x^2 + x = stress / E0.
            x = (std::sqrt(d) - 1) / 2 / alpha;
        } else {
            MsgBox(QStringLiteral("Negative descrimination in Stress2Strain. This is caused by a "
                                  "large ") +
                       QStringLiteral(" negative strain correction term in the modulus "
                                      "(ModulusA). Strain corrections ") +
                       QStringLiteral("will now be ignored."),
                   Mb::Exclamation, QString());
            // From now on the inverse is linear, silently, until InitFiber.
            FiberState.StrainCorrectionOff = true;
        }
    }
    return x * 100;
}

double FiberArea() {
    const double radius = Param.FiberDiameter / 2e6;
    return radius * radius * kPi;
}

double FiberEA() {
    return FiberArea() * Param.Modulus * 1e9;
}

double Load2Stress(double loadN) {
    const double area = FiberArea();
    const double stress = loadN / area / 1e6;
    return AllFinite({loadN, area, stress}) ? stress : 0;
}

double Stress2Load(double stressMPa) {
    const double area = FiberArea();
    const double load = stressMPa * area * 1e6;
    return AllFinite({stressMPa, area, load}) ? load : 0;
}

double TotalLoad2Fiber(double totalLoadN, double& stressMPa, double& strainPct) {
    const double eaFiber = FiberEA();
    const double eaCoating = Param.CoatingEA;
    const double alpha = Param.ModulusA;
    const double b = 1 + eaCoating / eaFiber;
    const double c = -totalLoadN / eaFiber;
    const double discriminant = b * b - 4 * alpha * c;
    double e;
    if (alpha == 0 || discriminant < 0) {
        // A strongly negative alpha with a large load has no real strain;
        // like the inverse law, fall back to sharing the load linearly. The
        // stress below still applies alpha to that strain.
        e = totalLoadN / (eaCoating + eaFiber);
    } else {
        e = (-b + std::sqrt(discriminant)) / 2 / alpha;
    }
    strainPct = e * 100;
    stressMPa = Strain2Stress(strainPct);
    return stressMPa * 1e6 * FiberArea();
}

double FiberLoad2Total(double fiberLoadN) {
    const double area = FiberArea();
    const double stress = fiberLoadN / area / 1e6;
    // A failed division must not reach the inverse law, which could warn
    // about a stress that was never there.
    if (!AllFinite({fiberLoadN, area, stress}))
        return 0;
    const double strain = Stress2Strain(stress);
    const double total = fiberLoadN + Param.CoatingEA * strain / 100;
    return AllFinite({strain, total}) ? total : 0;
}

double Gap2Strain(double gapMicrons) {
    const double seat = Param.CoatingDiameter / GrooveHalfSine();
    const double distance = gapMicrons + Param.GrooveDepth - seat;
    const double strain = kBendConstant * Param.FiberDiameter / distance * 100;
    return AllFinite({gapMicrons, seat, distance, strain}) ? strain : 0;
}

double Strain2Gap(double strainPct) {
    const double fraction = strainPct / 100;
    const double distance = kBendConstant * Param.FiberDiameter / fraction;
    const double seat = Param.CoatingDiameter / GrooveHalfSine();
    const double gap = distance - Param.GrooveDepth + seat;
    return AllFinite({strainPct, distance, seat, gap}) ? gap : 0;
}

double Gap2Stress(double gapMicrons) {
    const double stress = Strain2Stress(Gap2Strain(gapMicrons));
    return std::isfinite(stress) ? stress : 0;
}

double Stress2Gap(double stressMPa) {
    // Strain2Gap refuses a strain the inverse law could not compute.
    return Strain2Gap(Stress2Strain(stressMPa));
}

double Steps2Strain(int32_t steps) {
    return Gap2Strain(steps * Param.MicronsPerStep);
}

double Steps2Stress(int32_t steps) {
    return Gap2Stress(steps * Param.MicronsPerStep);
}

int32_t Strain2Steps(double strainPct) {
    return RoundSteps(Strain2Gap(strainPct) / Param.MicronsPerStep);
}

int32_t Stress2Steps(double stressMPa) {
    return RoundSteps(Stress2Gap(stressMPa) / Param.MicronsPerStep);
}

#pragma once
// The simulated apparatus's fibers: a 125/250 µm silica fiber bent between
// two faceplates or pulled. Both simulated apparatus (the direct-drive bend
// rig and the System Controller's rig) use this one model. They keep their
// own constants (the apparatus does not read the program's settings), with
// values typical of a standard telecom fiber.
//
// Elasticity: the same law and bend geometry the program uses,
//   strain ε = 1.198 d / (s - c / sin(θ/2)),   σ = E0 ε (1 + α ε),
// with d the glass diameter, c the coating diameter, s the faceplate
// separation and θ the included groove angle.
//
// Strength: each fiber has an inert strength S (what it would hold with no
// moisture at the crack tips) drawn from a Weibull distribution,
//   P(S ≤ x) = 1 - exp(-(x / S0)^m),
// and loses it by stress corrosion: damage D = ∫ (σ(t) / S)^n dt / τ, and the
// fiber breaks when D reaches 1 or σ reaches S. Under a constant stress rate
// the failure stress therefore rises as rate^(1/(n+1)); held at a constant
// stress σ the fiber lasts τ (S/σ)^n.

#include <cstdint>
#include <random>

struct SilicaFiber {
    // Glass and coating diameters, µm.
    double fiberDiameter = 125;
    double coatingDiameter = 250;
    // Faceplates: included groove angle (180 = flat) and the two grooves'
    // combined depth, µm. The rig is built the way the program assumes by
    // default (90° grooves whose floors meet at contact), so a program left at
    // its default settings computes the stress the fibers really carry.
    double grooveAngle = 90;
    double grooveDepth = 0;
    // Young's modulus at zero strain, GPa, and its strain coefficient in
    // bending (E = E0 (1 + α ε) makes σ = E0 ε (1 + α ε)).
    double modulusGPa = 72;
    double modulusA = 2.125;

    // Inert strength of the length that carries the peak bend stress: scale
    // S0 (MPa, the 63 % point) and Weibull modulus m. Pristine silica holds
    // 12-14 GPa there, and m is high (tens) for fiber free of gross flaws.
    double weibullScaleMPa = 12000;
    double weibullModulus = 30;

    // Stress-corrosion exponent n (about 20 for silica in room air), and the
    // speed of the corrosion, given as one observation: a fiber of inert
    // strength 12 GPa held at 3 GPa lasts about 50 minutes. Together these
    // put the two-point bend failure strain near 6 % at a faceplate speed of
    // 1 mm/s, as measured on such fibers. The observation belongs to the
    // glass, not to a population, so a fiber of a given inert strength lasts
    // as long whichever apparatus bends or pulls it.
    double fatigueExponent = 20;
    double fatigueRefStrengthMPa = 12000;
    double fatigueRefStressMPa = 3000;
    double fatigueRefSeconds = 3000;
    // False: inert surroundings (dry, or liquid nitrogen): no corrosion, each
    // fiber breaks when the stress reaches its inert strength.
    bool stressCorrosion = true;

    // τ of the damage law: τ = t_ref (σ_ref / S_ref)^n, in seconds.
    double FatigueTimeConstant() const;
};

// Strain (%) and stress (MPa) at the apex of the loop between faceplates
// `separation` µm apart; infinite where the faceplates are too close for the
// loop.
double BendStrain(const SilicaFiber& fiber, double separation);
double BendStress(const SilicaFiber& fiber, double separation);

// A random inert strength (MPa) from the fiber's Weibull distribution. Made
// from the generator's raw bits, so a seed gives the same fibers everywhere.
double DrawInertStrength(const SilicaFiber& fiber, std::mt19937_64& random);

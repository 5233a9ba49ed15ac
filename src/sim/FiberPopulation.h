#pragma once
// The fibers in the rig, all bent alike (one faceplate gap, one stress), each
// with its own inert strength and its own stress-corrosion damage. Time is
// handed in as intervals of constant stress, so the damage is integrated
// exactly and a break falls at its true moment within an interval.

#include <vector>

#include "sim/SilicaFiber.h"

class FiberPopulation {
public:
    explicit FiberPopulation(const SilicaFiber& fiber)
        : fiber_(fiber), tau_(fiber.FatigueTimeConstant()) {}

    void Clear();
    // A fresh fiber (no damage) of the given inert strength, MPa, under the
    // present stress. One of infinite strength never breaks, not even where
    // the faceplates leave the loop no room.
    void Add(double inertStrength);

    // The stress every fiber carries from now on. Fibers whose inert strength
    // it reaches break at once; returns how many (see JustBroken).
    int SetStress(double stress);
    // Lets `seconds` pass at the present stress. Returns the moment within the
    // interval at which the first fiber broke, with that fiber broken and
    // every fiber's damage taken to that moment; or a negative number when
    // none broke, with the damage taken to the interval's end.
    double Advance(double seconds);
    // Indices of the fibers broken by the last SetStress or Advance.
    const std::vector<int>& JustBroken() const { return justBroken_; }

    // Seconds until the first intact fiber would break if `stress` (MPa)
    // were held from now on: 0 when it reaches an inert strength, infinity
    // when no fiber would ever break.
    double TimeToNextBreak(double stress) const;

    double Stress() const { return stress_; }
    int Count() const { return int(fibers_.size()); }
    int Intact() const { return intact_; }
    double InertStrength(int index) const { return fibers_[index].strength; }
    double Damage(int index) const { return fibers_[index].damage; }
    bool Broken(int index) const { return fibers_[index].broken; }

private:
    struct Fiber {
        double strength = 0;
        double damage = 0;
        double rate = 0;  // damage per second at the present stress
        bool broken = false;
    };
    static bool BreaksAt(double stress, double strength);
    void UpdateRate(Fiber& fiber) const;
    double DamageRate(double stress, double strength) const;
    void Break(int index);

    SilicaFiber fiber_;
    double tau_;  // the corrosion's time constant, s
    std::vector<Fiber> fibers_;
    std::vector<int> justBroken_;
    double stress_ = 0;
    int intact_ = 0;
};

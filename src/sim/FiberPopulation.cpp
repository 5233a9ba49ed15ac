/*
 * Moves every fiber through the same stress history. SetStress breaks fibers at once and refreshes
 * each damage rate, while Advance carries damage forward linearly and stops at the first break.
 * JustBroken is cleared by both, and TimeToNextBreak only predicts, leaving the state as it is.
 */
#include "sim/FiberPopulation.h"

#include <algorithm>
#include <cmath>
#include <limits>

void FiberPopulation::Clear() {
    fibers_.clear();
    justBroken_.clear();
    intact_ = 0;
}

void FiberPopulation::Add(double inertStrength) {
    Fiber fiber;
    fiber.strength = inertStrength;
    UpdateRate(fiber);
    fibers_.push_back(fiber);
    ++intact_;
    // Room for every break of this load without allocating later.
    justBroken_.reserve(fibers_.size());
}

int FiberPopulation::SetStress(double stress) {
    justBroken_.clear();
    stress_ = stress;
    for (int i = 0; i < Count(); ++i) {
        Fiber& fiber = fibers_[i];
        if (fiber.broken)
            continue;
        if (BreaksAt(stress, fiber.strength))
            Break(i);
        else
            UpdateRate(fiber);
    }
    return int(justBroken_.size());
}

double FiberPopulation::Advance(double seconds) {
    justBroken_.clear();
    // Zero, negative or NaN intervals change no damage.
    if (!(seconds > 0))
        return -1;
    int first = -1;
    double firstTime = seconds;
    for (int i = 0; i < Count(); ++i) {
        const Fiber& fiber = fibers_[i];
        if (fiber.broken || fiber.rate <= 0)
            continue;
        // The seconds until this fiber's damage reaches 1 at its constant rate.
        const double left = (1 - fiber.damage) / fiber.rate;
        // Using <= lets a break exactly at the interval's end count, and a later fiber wins a tie.
        // The tied fiber's damage reaches about 1 without breaking, so it breaks near the start of
        // the next call.
        if (left <= firstTime) {
            firstTime = left;
            first = i;
        }
    }
    // Every intact fiber ages by the same time. Break then sets the first fiber's damage to
    // exactly 1.
    for (Fiber& fiber : fibers_)
        if (!fiber.broken)
            fiber.damage += fiber.rate * firstTime;
    if (first < 0)
        return -1;
    Break(first);
    return firstTime;
}

double FiberPopulation::TimeToNextBreak(double stress) const {
    double soonest = std::numeric_limits<double>::infinity();
    for (const Fiber& fiber : fibers_) {
        if (fiber.broken)
            continue;
        if (BreaksAt(stress, fiber.strength))
            return 0;
        const double rate = DamageRate(stress, fiber.strength);
        if (rate > 0)
            soonest = std::min(soonest, (1 - fiber.damage) / rate);
    }
    return soonest;
}

bool FiberPopulation::BreaksAt(double stress, double strength) {
    return stress >= strength && std::isfinite(strength);
}

double FiberPopulation::DamageRate(double stress, double strength) const {
    // Infinite strength, no stress corrosion, or a stress that is not positive gives no damage.
    // Otherwise, at half the strength with exponent 20, the rate is 0.5^20/tau, about 9.5e-7/tau.
    if (!fiber_.stressCorrosion || !(stress > 0) || !std::isfinite(strength))
        return 0;
    return std::pow(stress / strength, fiber_.fatigueExponent) / tau_;
}

void FiberPopulation::UpdateRate(Fiber& fiber) const {
    fiber.rate = DamageRate(stress_, fiber.strength);
}

void FiberPopulation::Break(int index) {
    Fiber& fiber = fibers_[index];
    fiber.broken = true;
    fiber.damage = 1;
    fiber.rate = 0;
    --intact_;
    justBroken_.push_back(index);
}

#include "sim/FiberPopulation.h"

#include <cmath>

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
        if (stress >= fiber.strength)
            Break(i);
        else
            UpdateRate(fiber);
    }
    return int(justBroken_.size());
}

double FiberPopulation::Advance(double seconds) {
    justBroken_.clear();
    if (!(seconds > 0))
        return -1;
    int first = -1;
    double firstTime = seconds;
    for (int i = 0; i < Count(); ++i) {
        const Fiber& fiber = fibers_[i];
        if (fiber.broken || fiber.rate <= 0)
            continue;
        const double left = (1 - fiber.damage) / fiber.rate;
        if (left <= firstTime) {
            firstTime = left;
            first = i;
        }
    }
    for (Fiber& fiber : fibers_)
        if (!fiber.broken)
            fiber.damage += fiber.rate * firstTime;
    if (first < 0)
        return -1;
    Break(first);
    return firstTime;
}

void FiberPopulation::UpdateRate(Fiber& fiber) const {
    if (!fiber_.stressCorrosion || !(stress_ > 0)) {
        fiber.rate = 0;
        return;
    }
    fiber.rate = std::pow(stress_ / fiber.strength, fiber_.fatigueExponent) / tau_;
}

void FiberPopulation::Break(int index) {
    Fiber& fiber = fibers_[index];
    fiber.broken = true;
    fiber.damage = 1;
    fiber.rate = 0;
    --intact_;
    justBroken_.push_back(index);
}

/*
 * Derives PID gains from a critical gain and period by the Ziegler-Nichols rules, then picks them,
 * with a compliance factor and an interval, by stress-rate band and fiber diameter.
 * RequestedStressRate gives the MPa/s the band is chosen on.
 */
#include "tension/ServoGains.h"

namespace {

constexpr double kThickFiber = 100;  // µm

}  // namespace

ServoGains ZieglerNichols(double Kc, double Pc) {
    ServoGains g;
    g.Kc = Kc;
    g.Pc = Pc;
    // With Kc 2 and Pc 1 this gives Kp 1.2, Ki 2.4 and Kd 0.15, the values ServoGains starts with.
    g.Kp = 0.6 * Kc;
    g.Ki = 2 * g.Kp / Pc;
    g.Kd = g.Kp * Pc / 8;
    return g;
}

ServoGains GainsForRate(double stressRate, double fiberDiameter) {
    const bool thick = fiberDiameter >= kThickFiber;
    ServoGains g;
    if (stressRate > 120) {
        g = ZieglerNichols(thick ? 0.5 : 2, 1);
        g.complianceFactor = 1.0;
        g.interval = 0.25;
    } else if (stressRate > 20) {
        g = ZieglerNichols(2, 1);
        g.complianceFactor = 1.2;
        g.interval = 0.5;
    } else if (stressRate > 2) {
        g = thick ? ZieglerNichols(4, 2) : ZieglerNichols(2, 1);
        g.complianceFactor = 1.3;
        g.interval = 0.5;
    } else {
        // Slow ramps: the default gains with the proportional part x 4,
        // the integral / 16 and the derivative x 16.
        g = ZieglerNichols(2, 1);
        // Ki was already derived from the unscaled Kp, so Kc 2 and Pc 1 end as Kp 4.8, Ki 0.15 and
        // Kd 2.4.
        g.Kp *= 4;
        g.Ki /= 16;
        g.Kd *= 16;
        g.complianceFactor = 1.8;
        g.interval = 1.0;
    }
    return g;
}

double RequestedStressRate(int exptType, double stressRate, double strainRatePctPerMin,
                           double modulusGPa) {
    if (exptType == 1)
        return stressRate;
    // Dividing %/min by 60 and by 100 gives strain per second, and multiplying by GPa x 1000 gives
    // MPa/s. For example, 1 %/min at 70 GPa is about 11.7 MPa/s, in the 2-20 band.
    if (exptType == 2)
        return strainRatePctPerMin / 60 / 100 * modulusGPa * 1000;
    return 0;
}

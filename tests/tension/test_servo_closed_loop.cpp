// The servo against a simple rig: a specimen on a compliant machine, whose
// load follows the motor position like a spring. The motor runs at the rate
// the move was started at times the last factor sent. Over the last fifth of
// the load the stress rate must be the one asked for, though the machine
// is softer than the servo's compliance factor allows for.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ServoFixture.h"

namespace {

struct SpringRig {
    double startRate = 0;       // steps/s the move was started at
    double newtonsPerStep = 0;  // the specimen and the machine in series
    double position = 0;        // steps
    double Load() const { return newtonsPerStep * position; }
};

// Least-squares slope of y against x.
double Slope(const std::vector<double>& x, const std::vector<double>& y) {
    const double n = double(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

}  // namespace

class ServoClosedLoop : public ServoFixture {};

TEST_F(ServoClosedLoop, RealisedStressRateConvergesToTheRequest) {
    Param.GaugeLength = 500;  // mm
    Param.MicronsPerStep = 1;
    const double machineSoftening = 1.4;  // the machine stretches 0.4 times as much as the fiber
    for (const double rate : {0.5, 1.0, 2.0, 10.0, 20.0, 60.0, 120.0, 300.0, 500.0}) {
        SCOPED_TRACE(testing::Message() << rate << " MPa/s");
        Param.ExptStressRate = float(rate);
        port.factors.clear();
        // Steps a second that the rate needs on a rigid machine.
        const double nominal =
            rate / (Param.Modulus * 1000) * Param.GaugeLength * 1000 / Param.MicronsPerStep;
        const double fiberNewtonsPerStep =
            FiberEA() / (Param.GaugeLength * 1000) * Param.MicronsPerStep;
        SpringRig rig{0, fiberNewtonsPerStep / machineSoftening, 0};

        ASSERT_EQ(svoInit(nominal, Now(rig.Load())), ServoRefusal::None);
        rig.startRate = ServoSpeed();
        const double poll = std::min(Servo.Interval, 0.3);
        const double finalStress = 4000;  // MPa, about where a good fiber breaks
        std::vector<double> times, stresses, loads;
        double t = 0;
        while (Load2Stress(rig.Load()) < finalStress) {
            const double factor = port.factors.empty() ? 1.0 : port.factors.back();
            const double trueSpeed = rig.startRate * factor;
            // What the servo says the motor runs at is what it runs at.
            ASSERT_NEAR(ServoSpeed(), trueSpeed, 0.01 * trueSpeed);
            rig.position += trueSpeed * poll;
            t += poll;
            Poll(poll, rig.Load());
            times.push_back(t);
            stresses.push_back(Load2Stress(rig.Load()));
            loads.push_back(rig.Load());
            ASSERT_LT(t, 10 * finalStress / rate) << "the load never reached the end";
        }
        // The last fifth of the load.
        const double from = 0.8 * loads.back();
        const auto first =
            std::find_if(loads.begin(), loads.end(), [from](double load) { return load >= from; });
        const std::size_t i0 = std::size_t(first - loads.begin());
        const std::vector<double> tEnd(times.begin() + long(i0), times.end());
        const std::vector<double> sEnd(stresses.begin() + long(i0), stresses.end());
        ASSERT_GT(tEnd.size(), 5u);
        const double realised = Slope(tEnd, sEnd);
        EXPECT_NEAR(realised / rate, 1, 0.02) << "realised " << realised << " MPa/s";
        // Without the servo the rig would have run at base speed: well off.
        const double openLoop = rig.startRate * rig.newtonsPerStep / Stress2Load(1);
        EXPECT_GT(std::abs(openLoop / rate - 1), 0.05);
    }
}

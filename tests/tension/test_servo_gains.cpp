// The gain schedule by requested stress rate and fiber diameter.

#include <gtest/gtest.h>

#include "tension/ServoGains.h"

TEST(ServoGains, ScheduleByRateBandAndFiber) {
    struct Case {
        double rate, diameter;
        double cf, si, Kc, Pc, Kp, Ki, Kd;
    };
    // A rate exactly on a band edge takes the slower band's gains: 120 gives a compliance factor
    // of 1.2 where 120.001 gives 1.0. Within a band, 100 µm and above gets one set of loop gains
    // and thinner fibers another, as 125 against 99.9 at 20 MPa/s shows.
    const Case cases[] = {
        {500, 125, 1.0, 0.25, 0.5, 1, 0.3, 0.6, 0.0375},
        {500, 80, 1.0, 0.25, 2, 1, 1.2, 2.4, 0.15},
        {120.001, 100, 1.0, 0.25, 0.5, 1, 0.3, 0.6, 0.0375},
        {120, 125, 1.2, 0.5, 2, 1, 1.2, 2.4, 0.15},
        {20.001, 125, 1.2, 0.5, 2, 1, 1.2, 2.4, 0.15},
        {20, 125, 1.3, 0.5, 4, 2, 2.4, 2.4, 0.6},
        {20, 99.9, 1.3, 0.5, 2, 1, 1.2, 2.4, 0.15},
        {2.001, 100, 1.3, 0.5, 4, 2, 2.4, 2.4, 0.6},
        {2, 125, 1.8, 1.0, 2, 1, 4.8, 0.15, 2.4},
        {0, 125, 1.8, 1.0, 2, 1, 4.8, 0.15, 2.4},
    };
    for (const Case& c : cases) {
        // The trace names the rate and diameter, so a failing expectation points to its row.
        SCOPED_TRACE(testing::Message() << c.rate << " MPa/s, " << c.diameter << " µm");
        const ServoGains g = GainsForRate(c.rate, c.diameter);
        EXPECT_DOUBLE_EQ(g.complianceFactor, c.cf);
        EXPECT_DOUBLE_EQ(g.interval, c.si);
        EXPECT_DOUBLE_EQ(g.Kc, c.Kc);
        EXPECT_DOUBLE_EQ(g.Pc, c.Pc);
        EXPECT_DOUBLE_EQ(g.Kp, c.Kp);
        EXPECT_DOUBLE_EQ(g.Ki, c.Ki);
        EXPECT_DOUBLE_EQ(g.Kd, c.Kd);
    }
}

TEST(ServoGains, RequestedRateByExperimentType) {
    EXPECT_DOUBLE_EQ(RequestedStressRate(1, 60, 50, 72), 60);
    // 50 %/min is a strain of 0.5/60 a second: 600 MPa/s on a 72 GPa fiber.
    EXPECT_DOUBLE_EQ(RequestedStressRate(2, 60, 50, 72), 50.0 / 60 / 100 * 72 * 1000);
    // Types 0 and 3 yield no stress rate, so both give zero whatever rates are passed.
    EXPECT_DOUBLE_EQ(RequestedStressRate(0, 60, 50, 72), 0);
    EXPECT_DOUBLE_EQ(RequestedStressRate(3, 60, 50, 72), 0);
}

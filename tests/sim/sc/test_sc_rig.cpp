// The System Controller's rig and the direct-drive rig share one fiber
// model: the same fiber, bent alike, has the same strength and lasts as long.

#include <gtest/gtest.h>

#include <cmath>

#include "sim/BendRig.h"
#include "sim/VirtualClock.h"
#include "sim/sc/ScRig.h"

namespace {

TEST(OneFiberModel, AFiberBentAlikeLastsAsLongOnEitherApparatus) {
    const RigConstants constants;
    for (const double separation : {3500.0, 4000.0, 4800.0}) {
        SCOPED_TRACE(separation);
        ScRig controllerRig(RigMode::Bend, 7, constants);
        controllerRig.SetTruePosition(int64_t(separation));
        controllerRig.LoadFibers(3);

        VirtualClock clock(1000000000, 0);  // reading the clock lets no time pass
        BendRigConfig config;
        config.fiber = constants.fiber;
        config.micronsPerStep = constants.micronsPerStep;
        config.startPosition = config.contactPosition + int32_t(separation);
        config.seed = 7;
        BendRig directRig(clock, config);
        for (int i = 0; i < 3; ++i) directRig.InsertFiber();

        EXPECT_DOUBLE_EQ(directRig.Stress(), controllerRig.BendStress());
        const double lifetime = controllerRig.TimeToNextBreak();
        ASSERT_TRUE(std::isfinite(lifetime));
        EXPECT_NEAR(directRig.Fibers().TimeToNextBreak(directRig.Stress()), lifetime,
                    1e-9 * lifetime);
        // And it does break then on the controller's rig.
        EXPECT_EQ(controllerRig.Advance(lifetime * 0.999, 0), 0);
        EXPECT_EQ(controllerRig.Advance(lifetime * 0.002, 1), 1);
    }
}

}  // namespace

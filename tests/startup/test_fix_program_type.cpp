/*
 * Checks that fixing the program kind wipes an earlier run's settings: data file and auto script
 * emptied, loop count and index back to 1, and the motor zero marked invalid.
 */
#include <gtest/gtest.h>

#include "hw/Motor.h"
#include "params/Parameters.h"
#include "startup/FixProgramType.h"
#include "support/ProgramFixture.h"

namespace {

class FixProgramTypeTest : public ProgramFixture {};

TEST_F(FixProgramTypeTest, FixingTheTypeResetsTheRunSettings) {
    Param.DataFileName = "/x.dat";
    Param.AutoScript = "LOAD";
    Param.AutoLoopCount = 9;
    Param.AutoIndex = 4;
    Motor.ZeroValid = true;
    FixProgramType(ProgramKind::BivaneDirect);
    EXPECT_EQ(Param.DataFileName, "");
    EXPECT_EQ(Param.AutoScript, "");
    EXPECT_EQ(Param.AutoLoopCount, 1);
    EXPECT_EQ(Param.AutoIndex, 1);
    EXPECT_FALSE(Motor.ZeroValid);
}

}  // namespace

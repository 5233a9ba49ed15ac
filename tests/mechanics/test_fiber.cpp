/*
 * Tests the fiber model's stress-strain law and its inverse, the bend-tester gap and step
 * geometry, and the tension-tester sharing of load with the coating. All of it runs through the
 * global Param and FiberState, which InitFiber resets. The fixture calls InitFiber(true), so every
 * test starts from the bend defaults and then sets only the parameters it needs. Warnings are
 * checked through the dialogs recorder. The inverse law warns once and then stays linear, while
 * failing arithmetic returns 0 without a dialog.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mechanics/Fiber.h"
#include "params/Parameters.h"
#include "support/ProgramFixture.h"

namespace {

// The text must match the shown dialog exactly, including its spelling and its double space.
const QString kNegativeDiscriminantText =
    "Negative descrimination in Stress2Strain. This is caused by a large  negative strain "
    "correction term in the modulus (ModulusA). Strain corrections will now be ignored.";

class FiberTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        InitFiber(true);
    }
    // The bend fiber as shipped: 125/250 µm, 72 GPa, 90° grooves, no offset.
    void DefaultBendFiber() {
        Param.FiberDiameter = 125;
        Param.CoatingDiameter = 250;
        Param.Modulus = 72;
        Param.GrooveAngle = 90;
        Param.GrooveDepth = 0;
    }
    // Flat plates where a strain of 50 % sits 1698 - z0 µm apart, exactly.
    void ExactStepGeometry(double grooveDepth) {
        Param.FiberDiameter = 500;
        Param.CoatingDiameter = 500;
        Param.Modulus = 72;
        Param.ModulusA = 0;
        Param.GrooveAngle = 180;
        Param.GrooveDepth = grooveDepth;
        // At 4 µm a step, every gap in the rounding test comes to a whole or half number of steps.
        Param.MicronsPerStep = 4;
    }
};

// InitFiber(false) sets the tension-tester defaults: ModulusA 3, flat plates at 180° and no
// coating EA. It also clears ModulusB and the correction switch, which earlier calls may have left
// set.
TEST_F(FiberTest, InitFiberSetsTheTesterDefaultsAndClearsTheState) {
    FiberState.ModulusB = 1;
    FiberState.StrainCorrectionOff = true;
    Param.CoatingEA = 12;
    Param.GrooveAngle = 90;
    InitFiber(false);
    EXPECT_FALSE(FiberState.bend);
    EXPECT_EQ(Param.ModulusA, 3);
    EXPECT_EQ(FiberState.ModulusB, 0);
    EXPECT_FALSE(FiberState.StrainCorrectionOff);
    EXPECT_EQ(Param.CoatingEA, 0);
    EXPECT_EQ(Param.GrooveAngle, 180);
    InitFiber(true);
    EXPECT_TRUE(FiberState.bend);
    EXPECT_EQ(Param.ModulusA, 2.125);
}

TEST_F(FiberTest, LinearLawInvertsExactly) {
    Param.ModulusA = 0;
    // With ModulusA 0 the law is stress = 1000 x 72 x strain / 100, so 1 % gives 720 MPa. The
    // inverse returns the strain exactly, negative strains included.
    for (double strain : {-3.0, 0.0, 0.5, 1.0, 4.25, 6.0}) {
        const double stress = Strain2Stress(strain);
        EXPECT_DOUBLE_EQ(stress, 1000 * 72 * strain / 100) << strain;
        EXPECT_DOUBLE_EQ(Stress2Strain(stress), strain) << strain;
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(FiberTest, NonlinearLawAndItsInverse) {
    // 5 %: E = 72 * (1 + 2.125 * 0.05) GPa.
    EXPECT_NEAR(ModulusAtStrain(5), 79.65, 1e-12);
    EXPECT_NEAR(Strain2Stress(5), 3982.5, 1e-9);
    // Round trips with a positive, a larger and a negative ModulusA check the quadratic inverse,
    // and none of them may switch the correction off.
    for (double alpha : {2.125, 3.0, -1.5}) {
        Param.ModulusA = alpha;
        // With alpha = -1.5 the last stress puts the discriminant at exactly 0.
        for (double stress : {-2000.0, 0.0, 500.0, 4000.0, 12000.0}) {
            const double strain = Stress2Strain(stress);
            EXPECT_NEAR(Strain2Stress(strain), stress, 1e-9 * (1 + std::abs(stress)))
                << alpha << " " << stress;
        }
    }
    EXPECT_FALSE(FiberState.StrainCorrectionOff);
}

TEST_F(FiberTest, NegativeDiscriminantWarnsOnceThenGoesLinearUntilInit) {
    Param.ModulusA = -3;
    // The linear strain is 10000 MPa / 72000 MPa x 100 = 13.89 %.
    const double linear = 10000.0 / 72000 * 100;
    dialogs.Expect("Negative descrimination");
    EXPECT_DOUBLE_EQ(Stress2Strain(10000), linear);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.Last().text, kNegativeDiscriminantText);
    EXPECT_EQ(dialogs.Last().style, Mb::Exclamation);
    EXPECT_TRUE(FiberState.StrainCorrectionOff);

    // Silent and linear from now on, even where the correction would work.
    EXPECT_DOUBLE_EQ(Stress2Strain(10000), linear);
    // 720 MPa gives exactly 1 % only on the linear law, which shows that the inverse stays linear
    // after the warning.
    EXPECT_DOUBLE_EQ(Stress2Strain(720), 1.0);
    EXPECT_EQ(dialogs.shown.size(), 1u);
    // The forward law keeps its correction.
    EXPECT_NEAR(Strain2Stress(1), 720 * (1 - 0.03), 1e-9);

    // InitFiber clears StrainCorrectionOff, so the same warning can appear a second time.
    InitFiber(true);
    Param.ModulusA = -3;
    dialogs.Expect("Negative descrimination");
    Stress2Strain(10000);
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST_F(FiberTest, SecondOrderTermIsDroppedWithAWarning) {
    // The expected strain is taken before ModulusB is set. The second call must match this
    // first-order result after the term is dropped, and ModulusB is zeroed while the strain
    // correction stays on.
    const double expected = Stress2Strain(4000);
    FiberState.ModulusB = 5;
    dialogs.Expect("Second order modulus correction");
    EXPECT_DOUBLE_EQ(Stress2Strain(4000), expected);
    EXPECT_EQ(dialogs.Last().text,
              "Second order modulus correction not implemented in Stress2Strain. Correction is "
              "now disabled. Stress values are not reliable.");
    EXPECT_EQ(dialogs.Last().style, Mb::Exclamation);
    EXPECT_EQ(FiberState.ModulusB, 0);
    EXPECT_FALSE(FiberState.StrainCorrectionOff);
}

TEST_F(FiberTest, BendGeometryOfTheDefaultFiber) {
    DefaultBendFiber();
    // Each coating sits 125 / sin 45° µm above its groove apex.
    const double distance = 1000 - 250 / std::sqrt(0.5);
    // Worked through: the distance is 1000 - 353.55 = 646.45 µm, so strain = 1.198 x 125 / 646.45
    // x 100, about 23.2 %.
    const double strain = Gap2Strain(1000);
    EXPECT_NEAR(strain, 1.198 * 125 / distance * 100, 1e-10);
    EXPECT_NEAR(Strain2Gap(strain), 1000, 1e-9);
    EXPECT_DOUBLE_EQ(Gap2Stress(1000), Strain2Stress(strain));
    EXPECT_NEAR(Stress2Gap(Gap2Stress(1000)), 1000, 1e-9);

    // At 0.5 µm a step, the 1000 µm gap is 2000 steps, and the step functions go through the same
    // gap law.
    Param.MicronsPerStep = 0.5;
    EXPECT_DOUBLE_EQ(Steps2Strain(2000), strain);
    EXPECT_DOUBLE_EQ(Steps2Stress(2000), Gap2Stress(1000));
    EXPECT_EQ(Strain2Steps(strain), 2000);
    EXPECT_EQ(Stress2Steps(Gap2Stress(1000)), 2000);

    // Flat plates and a zero offset: the axes are gap + z0 - d_c apart.
    Param.GrooveAngle = 180;
    Param.GrooveDepth = 40;
    // Here the distance is 3000 + 40 - 250 = 2790 µm, which gives about 5.37 %.
    EXPECT_NEAR(Gap2Strain(3000), 1.198 * 125 / (3000 + 40 - 250) * 100, 1e-12);
}

TEST_F(FiberTest, StepsRoundHalvesToEven) {
    struct Case {
        double grooveDepth;  // the gap at 50 % is 1698 - depth, at 4 µm a step
        int32_t steps;
    };
    // Gaps of 10, 14, -10, 2 and 6 µm are 2.5, 3.5, -2.5, 0.5 and 1.5 steps, which round to the
    // even neighbours 2, 4, -2, 0 and 2.
    for (Case c : {Case{1688, 2}, Case{1684, 4}, Case{1708, -2}, Case{1696, 0}, Case{1692, 2}}) {
        ExactStepGeometry(c.grooveDepth);
        ASSERT_EQ(Strain2Gap(50), 1698 - c.grooveDepth);
        EXPECT_EQ(Strain2Steps(50), c.steps) << c.grooveDepth;
        // 36000 MPa is 50 % on the linear law.
        EXPECT_EQ(Stress2Steps(36000), c.steps) << c.grooveDepth;
    }
}

TEST_F(FiberTest, TensileLoadWithoutCoatingOrCorrectionIsAllGlass) {
    Param.ModulusA = 0;
    double stress = -1;
    double strain = -1;
    // With no coating EA and no correction, the whole 5 N is glass, and the strain is load over
    // the fiber EA, in percent.
    EXPECT_NEAR(TotalLoad2Fiber(5, stress, strain), 5, 1e-12);
    EXPECT_NEAR(strain, 5 / FiberEA() * 100, 1e-12);
    EXPECT_NEAR(stress, Load2Stress(5), 1e-9);
    // 125 µm of glass: 5 N is about 407 MPa.
    EXPECT_NEAR(Load2Stress(5), 5 / (std::pow(62.5e-6, 2) * 3.14159265358979) / 1e6, 1e-9);
    EXPECT_NEAR(Stress2Load(Load2Stress(5)), 5, 1e-12);
}

TEST_F(FiberTest, TensileLoadIsSharedWithTheCoating) {
    Param.ModulusA = 3;
    Param.CoatingEA = 20;
    double stress = 0;
    double strain = 0;
    const double glass = TotalLoad2Fiber(40, stress, strain);
    EXPECT_GT(glass, 0);
    EXPECT_LT(glass, 40);
    // The split obeys total = glass + CoatingEA x strain / 100, and the glass stress lies on the
    // nonlinear law at that strain.
    EXPECT_NEAR(glass + 20 * strain / 100, 40, 1e-9);
    EXPECT_NEAR(stress, Strain2Stress(strain), 1e-9);
    EXPECT_NEAR(FiberLoad2Total(glass), 40, 1e-9);
}

TEST_F(FiberTest, TensileLoadWithoutRealStrainFallsBackToLinearSharing) {
    // b^2 - 4 alpha c = 1 - 24 P / EA_f is negative above about 37 N.
    Param.ModulusA = -6;
    Param.CoatingEA = 10;
    double stress = 0;
    double strain = 0;
    const double glass = TotalLoad2Fiber(100, stress, strain);
    // The fallback strain is the total load over the combined EA of glass and coating, and no
    // dialog appears for it.
    EXPECT_NEAR(strain, 100 / (FiberEA() + 10) * 100, 1e-12);
    EXPECT_NEAR(stress, Strain2Stress(strain), 1e-9);
    EXPECT_NEAR(glass, stress * 1e6 * FiberArea(), 1e-9);
    EXPECT_TRUE(std::isfinite(glass));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(FiberTest, FailingArithmeticGivesZero) {
    DefaultBendFiber();
    Param.GrooveAngle = 180;
    Param.MicronsPerStep = 0.5;
    // Zero strain would need an infinite gap, so the gap and step conversions fail and return 0.
    EXPECT_EQ(Strain2Gap(0), 0);
    EXPECT_EQ(Stress2Gap(0), 0);
    EXPECT_EQ(Strain2Steps(0), 0);
    EXPECT_EQ(Stress2Steps(0), 0);
    // The fiber axes meet at a gap of d_c - z0.
    EXPECT_EQ(Gap2Strain(250), 0);
    EXPECT_EQ(Gap2Stress(250), 0);
    // 500 steps at 0.5 µm is that same 250 µm gap.
    EXPECT_EQ(Steps2Strain(500), 0);
    EXPECT_EQ(Steps2Stress(500), 0);
    // A strain so small that the gap has no 32-bit step count.
    EXPECT_EQ(Strain2Steps(1e-9), 0);
    // With no microns per step, the step count would divide by zero.
    Param.MicronsPerStep = 0;
    EXPECT_EQ(Strain2Steps(5), 0);

    // A zero diameter leaves no glass area, and a diameter of 1e200 makes the area overflow; in
    // both cases the load conversions come back as 0.
    Param.FiberDiameter = 0;
    Param.ModulusA = -6;  // would warn if the failed stress reached the inverse law
    EXPECT_EQ(Load2Stress(5), 0);
    EXPECT_EQ(FiberLoad2Total(-5), 0);
    Param.FiberDiameter = 1e200;
    EXPECT_EQ(Stress2Load(100), 0);

    Param.FiberDiameter = 125;
    Param.Modulus = 0;  // the inverse law divides by zero
    EXPECT_EQ(Stress2Gap(100), 0);
    EXPECT_EQ(Stress2Steps(100), 0);
    // None of these failures may trip the inverse-law warning or switch the correction off.
    EXPECT_FALSE(FiberState.StrainCorrectionOff);
    EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace

// The calculator against the fiber model: each quantity typed gives the
// others, a parameter edit is carried through from the quantity typed last,
// refused entries change nothing, and closing puts the parameters back.

#include <gtest/gtest.h>

#include "mechanics/Calculator.h"
#include "mechanics/Fiber.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "params/Utilities.h"
#include "support/ProgramFixture.h"

namespace {

// Each test starts a program of the chosen kind with the fiber defaults for its test type, so the
// Calculator works on the same global Param that the fiber functions read.
class CalculatorTest : public ProgramFixture {
protected:
    // InitFiber runs before LoadParameters, so the loaded parameters land on top of the tester
    // defaults.
    void Start(ProgramKind kind) {
        StartAs(kind);
        InitFiber(Prog.IsBendTest);
        LoadParameters();
    }
    // Most tests use the bend program, and the tension test calls Start again as Kortel.
    void SetUp() override { Start(ProgramKind::BivaneDirect); }
};

// With nothing typed, stress and strain show 0 and the modulus text comes from Param.Modulus. In
// the bend program, both load fields show n/a.
TEST_F(CalculatorTest, OpensAtZeroWithTheModulusOfTheFiber) {
    Param.Modulus = 70.5;
    Calculator calc;
    const CalculatorTexts t = calc.Texts();
    EXPECT_EQ(t.stress, "0");
    EXPECT_EQ(t.strain, "0");
    EXPECT_EQ(t.modulus, "Modulus = 70.5 GPa");
    EXPECT_EQ(t.load, " n/a");
    EXPECT_EQ(t.fiberLoad, "Fiber Load n/a");
    EXPECT_EQ(calc.Entered(), CalcQuantity::None);
}

TEST_F(CalculatorTest, EachBendQuantityGivesTheOthers) {
    // Default bend fiber: 125/250 µm, 72 GPa, 90° grooves.
    Calculator calc;
    // Typing a strain makes strain the entered quantity, and stress and gap are derived from it
    // through the fiber laws.
    ASSERT_TRUE(calc.Enter(CalcQuantity::Strain, "1"));
    EXPECT_DOUBLE_EQ(calc.Stress(), Strain2Stress(1));
    EXPECT_NEAR(calc.Gap(), Strain2Gap(1), 1e-9);
    EXPECT_EQ(calc.Entered(), CalcQuantity::Strain);
    const CalculatorTexts t = calc.Texts();
    EXPECT_EQ(t.strain, "1");
    EXPECT_EQ(t.stress, "735.3");                 // 720 MPa x (1 + 2.125 x 0.01)
    EXPECT_EQ(t.modulus, "Modulus = 73.53 GPa");  // 72 x (1 + 2.125 x 0.01)

    const double gap = calc.Gap();
    // The derived gap, fed back as text rounded to six decimals, must land within 1e-6 of the
    // original strain, so gap and strain invert each other.
    ASSERT_TRUE(calc.Enter(CalcQuantity::Gap, QString::number(gap, 'f', 6)));
    EXPECT_NEAR(calc.Strain(), 1, 1e-6);
    EXPECT_NEAR(calc.Stress(), Strain2Stress(1), 1e-3);

    // 5000 MPa exercises the nonlinear inverse, and it must raise no warning dialog with the
    // default ModulusA.
    ASSERT_TRUE(calc.Enter(CalcQuantity::Stress, "5000"));
    EXPECT_DOUBLE_EQ(calc.Strain(), Stress2Strain(5000));
    EXPECT_DOUBLE_EQ(calc.Gap(), Stress2Gap(5000));
    EXPECT_NEAR(Gap2Stress(calc.Gap()), 5000, 1e-6);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(CalculatorTest, AParameterChangeIsCarriedFromTheQuantityTypedLast) {
    Calculator calc;
    ASSERT_TRUE(calc.Enter(CalcQuantity::Strain, "1"));
    QString text = "80";
    // EditParameter takes the text by reference so that a refused value can be written back. Here
    // 80 is accepted and stress is recomputed from the held strain: 1000 x 80 x 0.01 x 1.02125 =
    // 817 MPa.
    ASSERT_TRUE(calc.EditParameter("Modulus", text));
    EXPECT_EQ(calc.Entered(), CalcQuantity::Strain);
    EXPECT_DOUBLE_EQ(calc.Strain(), 1);
    EXPECT_DOUBLE_EQ(calc.Stress(), 1000 * 80 * 0.01 * (1 + 2.125 * 0.01));
    EXPECT_DOUBLE_EQ(calc.Gap(), Stress2Gap(calc.Stress()));

    // Now the gap is the quantity typed last, so the groove edit keeps 1500 µm and recomputes the
    // strain from it.
    ASSERT_TRUE(calc.Enter(CalcQuantity::Gap, "1500"));
    const double before = calc.Strain();
    text = "20";
    ASSERT_TRUE(calc.EditParameter("GrooveDepth", text));
    EXPECT_DOUBLE_EQ(calc.Gap(), 1500);
    EXPECT_DOUBLE_EQ(calc.Strain(), Gap2Strain(1500));
    EXPECT_LT(calc.Strain(), before);  // a deeper groove: the loop is wider
    EXPECT_DOUBLE_EQ(calc.Stress(), Strain2Stress(calc.Strain()));
}

// Each refused entry names its limit in the dialog, and the title's case differs between a range
// error and a non-number. The earlier strain of 2 % and its entered state survive every refusal.
TEST_F(CalculatorTest, RefusedEntriesSayWhyAndChangeNothing) {
    Calculator calc;
    ASSERT_TRUE(calc.Enter(CalcQuantity::Strain, "2"));
    struct Case {
        CalcQuantity quantity;
        QString text;
        QString title;
        QString message;
    };
    const Case cases[] = {
        {CalcQuantity::Gap, "60000", "Bad Value", "Gap is outside the range 0 to 50000 µm"},
        {CalcQuantity::Stress, "-1", "Bad Value", "Stress is outside the range 0 to 20000 MPa"},
        {CalcQuantity::Strain, "50.5", "Bad Value", "Strain is outside the range 0 to 50 %"},
        {CalcQuantity::Stress, "abc", "Bad value", "Stress must be a number"},
    };
    for (const Case& c : cases) {
        dialogs.Expect(c.title);
        EXPECT_FALSE(calc.Enter(c.quantity, c.text));
        EXPECT_EQ(dialogs.Last().text, c.message);
        EXPECT_EQ(calc.Entered(), CalcQuantity::Strain);
        EXPECT_DOUBLE_EQ(calc.Strain(), 2);
    }
    // A refused parameter edit writes the current value, 72, back into the caller's text and
    // leaves Param untouched.
    QString text = "500";
    dialogs.Expect("BAD VALUE");
    EXPECT_FALSE(calc.EditParameter("Modulus", text));
    EXPECT_EQ(text, "72");
    EXPECT_EQ(Param.Modulus, 72);
}

// Edits made through the calculator change the live Param, as the Modulus check inside the block
// shows. Destroying the calculator at the end of the block restores the values it started with.
TEST_F(CalculatorTest, ClosingPutsTheFiberParametersBack) {
    {
        Calculator calc;
        for (const auto& [key, value] :
             {std::pair{"FiberDiameter", "80"}, std::pair{"CoatingDiameter", "400"},
              std::pair{"Modulus", "90"}, std::pair{"ModulusA", "0"},
              std::pair{"GrooveDepth", "12"}, std::pair{"GrooveAngle", "60"}}) {
            QString text = value;
            ASSERT_TRUE(calc.EditParameter(key, text)) << key;
        }
        EXPECT_EQ(Param.Modulus, 90);
    }
    EXPECT_EQ(Param.FiberDiameter, 125);
    EXPECT_EQ(Param.CoatingDiameter, 250);
    EXPECT_EQ(Param.Modulus, 72);
    EXPECT_EQ(Param.ModulusA, 2.125);
    EXPECT_EQ(Param.GrooveDepth, 0);
    EXPECT_EQ(Param.GrooveAngle, 90);
}

// The Kortel program has no gap and reports the glass share of a load, and a CoatingEA of 10 makes
// the coating carry part of any total.
TEST_F(CalculatorTest, TheTensionTesterConvertsLoads) {
    Start(ProgramKind::Kortel);
    Param.CoatingEA = 10;
    Calculator calc;
    EXPECT_EQ(calc.Texts().gap, " n/a");
    EXPECT_EQ(calc.Texts().fiberLoad, "Fiber load = 0 N");

    // A total load of 40 N is split through TotalLoad2Fiber, and stress and strain follow from the
    // glass part only.
    ASSERT_TRUE(calc.Enter(CalcQuantity::Load, "40"));
    double stress = 0, strain = 0;
    const double glass = TotalLoad2Fiber(40, stress, strain);
    EXPECT_DOUBLE_EQ(calc.FiberLoad(), glass);
    EXPECT_LT(glass, 40);  // the coating carries the rest
    EXPECT_DOUBLE_EQ(calc.Stress(), Load2Stress(glass));
    EXPECT_DOUBLE_EQ(calc.Strain(), Stress2Strain(calc.Stress()));
    EXPECT_EQ(calc.Texts().load, "40");

    // Typing a stress goes the other way: the fiber load comes from the stress, and then the total
    // adds the coating's share.
    ASSERT_TRUE(calc.Enter(CalcQuantity::Stress, "4000"));
    EXPECT_DOUBLE_EQ(calc.FiberLoad(), Stress2Load(4000));
    EXPECT_DOUBLE_EQ(calc.TotalLoad(), FiberLoad2Total(Stress2Load(4000)));

    // After a load the results stand: a parameter edit does not move them.
    ASSERT_TRUE(calc.Enter(CalcQuantity::Load, "40"));
    const double before = calc.Stress();
    QString text = "80";
    ASSERT_TRUE(calc.EditParameter("Modulus", text));
    EXPECT_DOUBLE_EQ(calc.Stress(), before);
    // The fiber load text is built with FormatFixed, so the calculator's text must change along
    // with any change to those formatting arguments.
    EXPECT_EQ(calc.Texts().fiberLoad,
              "Fiber load = " + FormatFixed(calc.FiberLoad(), 1, -3) + " N");
}

}  // namespace

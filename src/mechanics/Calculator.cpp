/*
 * Backs the stress/strain calculator: the constructor copies the seven fiber parameters and the
 * destructor writes them back, so edits made through EditParameter last only as long as the
 * object. Enter checks a typed quantity against its bound, derives the other quantities from it
 * through the fiber model and remembers it as entered_; Recompute later carries that quantity
 * through changed parameters. Texts formats the fields, showing the gap or the loads as n/a
 * depending on the tester.
 */
#include "mechanics/Calculator.h"

#include "program/ProgramGlobals.h"
#include "mechanics/Fiber.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "params/Utilities.h"

namespace {

// Order matters: saved_ is indexed by position in this list, in both the constructor and the
// destructor.
std::array<double*, 7> FiberParameters() {
    Parameters& p = Param;
    return {&p.FiberDiameter, &p.CoatingDiameter, &p.Modulus,  &p.ModulusA,
            &p.GrooveDepth,   &p.GrooveAngle,     &p.CoatingEA};
}

struct QuantityCheck {
    const char* name;
    const char* units;
    double maximum;
};

QuantityCheck CheckFor(CalcQuantity quantity) {
    switch (quantity) {
        case CalcQuantity::Stress:
            return {"Stress", "MPa", 20000};
        case CalcQuantity::Strain:
            return {"Strain", "%", 50};
        case CalcQuantity::Gap:
            return {"Gap", "µm", 50000};
        case CalcQuantity::Load:
            return {"Load", "N", 200};
        // None has no check; its maximum of 0 is what Maximum returns for it.
        case CalcQuantity::None:
            break;
    }
    return {"", "", 0};
}

}  // namespace

Calculator::Calculator() {
    const auto parameters = FiberParameters();
    for (size_t i = 0; i < parameters.size(); ++i) saved_[i] = *parameters[i];
}

Calculator::~Calculator() {
    const auto parameters = FiberParameters();
    for (size_t i = 0; i < parameters.size(); ++i) *parameters[i] = saved_[i];
}

double Calculator::Maximum(CalcQuantity quantity) {
    return CheckFor(quantity).maximum;
}

bool Calculator::Enter(CalcQuantity quantity, const QString& text) {
    const QuantityCheck check = CheckFor(quantity);
    double value = 0;
    // A true result from ValidateNumber refuses the entry here, before any field is touched.
    if (quantity == CalcQuantity::None ||
        ValidateNumber(text, value, 0, check.maximum, QString::fromUtf8(check.name),
                       QString::fromUtf8(check.units)))
        return false;
    switch (quantity) {
        case CalcQuantity::Stress:
            stress_ = value;
            strain_ = Stress2Strain(stress_);
            FromStress();
            break;
        case CalcQuantity::Strain:
            strain_ = value;
            stress_ = Strain2Stress(strain_);
            FromStress();
            break;
        case CalcQuantity::Gap:
            // A gap leaves the loads as they were, since FromStress is not called.
            gap_ = value;
            strain_ = Gap2Strain(gap_);
            stress_ = Strain2Stress(strain_);
            break;
        case CalcQuantity::Load:
            // TotalLoad2Fiber also writes stress and strain through its references; both are then
            // replaced by the values derived from the fiber load.
            totalLoad_ = value;
            fiberLoad_ = TotalLoad2Fiber(totalLoad_, stress_, strain_);
            stress_ = Load2Stress(fiberLoad_);
            strain_ = Stress2Strain(stress_);
            break;
        case CalcQuantity::None:
            break;
    }
    entered_ = quantity;
    Recompute();
    return true;
}

bool Calculator::EditParameter(const QString& key, QString& text) {
    // As with ValidateNumber, a true result means refused and nothing is recomputed.
    if (profValidate(key, text))
        return false;
    Recompute();
    return true;
}

// The gap, or the glass and total loads, that go with the current stress.
void Calculator::FromStress() {
    if (Prog.IsBendTest) {
        gap_ = Stress2Gap(stress_);
    } else {
        fiberLoad_ = Stress2Load(stress_);
        totalLoad_ = FiberLoad2Total(fiberLoad_);
    }
}

// Carries the quantity entered last through the current parameters. The
// number kept is the one typed, not its rounded display, so that repeated
// parameter edits do not drift. After a load the results stay as they are.
void Calculator::Recompute() {
    switch (entered_) {
        case CalcQuantity::Gap:
            // Gap2Stress gives 0 rather than a non-finite stress when the gap conversion fails.
            stress_ = Gap2Stress(gap_);
            strain_ = Gap2Strain(gap_);
            break;
        case CalcQuantity::Stress:
            strain_ = Stress2Strain(stress_);
            FromStress();
            break;
        case CalcQuantity::Strain:
            stress_ = Strain2Stress(strain_);
            FromStress();
            break;
        case CalcQuantity::Load:
        case CalcQuantity::None:
            break;
    }
}

CalculatorTexts Calculator::Texts() const {
    CalculatorTexts t;
    t.stress = FormatFixed(stress_, 1, -1);
    t.strain = FormatFixed(strain_, 1, -4);
    t.modulus = "Modulus = " + FormatFixed(ModulusAtStrain(strain_), 1, -3) + " GPa";
    // Bend tests have no load and tension tests no gap, whatever values those fields hold.
    if (Prog.IsBendTest) {
        t.gap = FormatFixed(gap_, 1, -1);
        t.load = QStringLiteral(" n/a");
        t.fiberLoad = QStringLiteral("Fiber Load n/a");
    } else {
        t.gap = QStringLiteral(" n/a");
        t.load = FormatFixed(totalLoad_, 1, -3);
        t.fiberLoad = "Fiber load = " + FormatFixed(fiberLoad_, 1, -3) + " N";
    }
    return t;
}

#pragma once
// The stress/strain calculator behind its window: the user types a stress, a
// strain, a faceplate gap (bend tester) or a load (tension tester) and sees
// the other quantities from the fiber model, with the fiber parameters
// editable beside them. Parameter changes made here are temporary: the
// calculator puts the values back when it is closed (destroyed), so it never
// changes what the experiments use.

#include <QString>
#include <array>

enum class CalcQuantity { None, Stress, Strain, Gap, Load };

// What the window shows: the result boxes and the two labels.
struct CalculatorTexts {
    QString stress;
    QString strain;
    QString gap;
    QString load;
    QString modulus;    // lblModulus
    QString fiberLoad;  // lblFiberLoad
};

class Calculator {
public:
    // Takes a copy of the fiber parameters and starts from zero.
    Calculator();
    // Restores the fiber parameters to the copy.
    ~Calculator();
    Calculator(const Calculator&) = delete;
    Calculator& operator=(const Calculator&) = delete;

    // A stress, strain, gap or load typed into its box. False when the entry
    // was refused (the check has shown why); nothing changes then.
    bool Enter(CalcQuantity quantity, const QString& text);
    // A fiber parameter typed into its box, checked and assigned under its
    // key; false when refused (`text` then holds the current value). The
    // quantity entered last is then carried through the new parameters.
    bool EditParameter(const QString& key, QString& text);

    // The quantity entered last, whose box is marked; None before any entry.
    CalcQuantity Entered() const { return entered_; }
    CalculatorTexts Texts() const;

    double Stress() const { return stress_; }
    double Strain() const { return strain_; }
    double Gap() const { return gap_; }
    double TotalLoad() const { return totalLoad_; }
    double FiberLoad() const { return fiberLoad_; }

    // Each quantity's upper bound as typed (the lower one is 0).
    static double Maximum(CalcQuantity quantity);

private:
    void FromStress();
    void Recompute();

    std::array<double, 7> saved_{};
    double stress_ = 0;
    double strain_ = 0;
    double gap_ = 0;
    double totalLoad_ = 0;
    double fiberLoad_ = 0;
    CalcQuantity entered_ = CalcQuantity::None;
};

/*
 * Links the set-up panel's text boxes to parameter keys for each program family, fills the boxes
 * from Param, checks edits through profValidate, and stores rate, preload and preload-speed
 * choices in Param. The family is taken from the Prog flags on every call, tested in a fixed
 * order: bend, then KORTEL, then strip/pullout. BindingFor and StuffTextBoxes must agree on which
 * member each box shows in each family. The speed texts and values are all built from MaxStepRate
 * times MicronsPerStep.
 */
#include "params/SetupPanelLogic.h"

#include <cmath>

#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "params/NumberText.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "params/Utilities.h"

namespace {

bool StripOrPullout() {
    return Prog.MavekType || Prog.DraxoType;
}

// One field's key per family: bend, KORTEL, strip/pullout; `other` is the
// information box for any remaining type (empty: the field edits nothing).
FieldBinding ByFamily(const char* bend, const char* kortel, const char* strip, const char* other) {
    // The flags are tested in this order, so a type with more than one flag takes the first family
    // that matches.
    if (Prog.IsBendTest)
        return {QString::fromUtf8(bend), {}};
    if (Prog.KortelType)
        return {QString::fromUtf8(kortel), {}};
    if (StripOrPullout())
        return {QString::fromUtf8(strip), {}};
    // A type of no family has no key; a non-empty `other` makes ValidatePanelField show that text
    // instead of checking anything.
    return {{}, QString::fromUtf8(other)};
}

FieldBinding Always(const char* key) {
    return {QString::fromUtf8(key), {}};
}

void Put(PanelTexts& texts, PanelField field, const QString& text) {
    texts.fields[static_cast<size_t>(field)] = text;
}

// A standard test method names the preload speed; bend and tensile testers
// follow different ones.
QString PreloadStandard() {
    return Prog.LoadCellType ? "FOTP-28C" : "ITM-13";
}

double MaximumSpeed() {
    // With the defaults, 2000 steps/s × 1 µm/step gives 2000 µm/s.
    return Param.MaxStepRate * Param.MicronsPerStep;
}

}  // namespace

FieldBinding BindingFor(PanelField field) {
    switch (field) {
        case PanelField::txtDf:
            return Always("FiberDiameter");
        case PanelField::txtEo:
            return Always("Modulus");
        case PanelField::txtEa:
            return Always("ModulusA");
        case PanelField::txtSpecimenCount:
            return Always("SpecimenCount");
        case PanelField::txtDc:
            // An empty key, as for strip/pullout here, means the box edits nothing in that family.
            return ByFamily("CoatingDiameter", "CoatingEA", "",
                            "Mode not handled in txtDc_Validate");
        case PanelField::txtLoadGap:
            return ByFamily("LoadGap", "GaugeLength", "PullLength",
                            "Unhandle mode in frmMain.txtLoadGap_Validate");
        case PanelField::txtZo:
            // The "%" in "RateCalculation%" matches the member RateCalculationPct.
            return ByFamily("GrooveDepth", "RateCalculation%", "StartAnalysis%",
                            "Unhandled mode in txtZo_Validate");
        case PanelField::txtGrooveAngle:
            // An empty `other` makes unhandled types fail silently rather than show a message.
            return ByFamily("GrooveAngle", "", "StopAnalysis%", "");
        case PanelField::txtTestingCount:
            return ByFamily("TestingCount", "", "ThresholdForce",
                            "Unhandled mode in txtTestingCount_Validate");
        case PanelField::txtPreload0:
            return ByFamily("PreloadGap", "PreloadLoad", "", "");
        case PanelField::txtPreload1:
            return Always("PreloadStress");
        case PanelField::txtPreload2:
            return Always("PreloadStrain");
        case PanelField::txtRate0:
            return Always("ExptSpeed");
        case PanelField::txtRate1:
            return Always("ExptStressRate");
        case PanelField::txtRate2:
            return Always("ExptStrainRate");
    }
    // Reached only for values outside the enumeration.
    return {};
}

bool ValidatePanelField(PanelField field, QString& text) {
    const FieldBinding binding = BindingFor(field);
    // The message case is checked first and always rejects the edit.
    if (!binding.unhandled.isEmpty()) {
        MsgBox(binding.unhandled, Mb::Information);
        return false;
    }
    if (binding.key.isEmpty())
        return false;
    // Whether the text is accepted is decided by profValidate for that key.
    return profValidate(binding.key, text);
}

PanelTexts StuffTextBoxes() {
    const Parameters& p = Param;
    PanelTexts t;
    using F = PanelField;
    // Every family shows ExptSpeed here; strip/pullout overwrites it below with a different
    // format.
    Put(t, F::txtRate0, NumberText(p.ExptSpeed));
    if (Prog.IsBendTest) {
        Put(t, F::txtPreload0, NumberText(p.PreloadGap));
        Put(t, F::txtLoadGap, NumberText(p.LoadGap));
        Put(t, F::txtDc, NumberText(p.CoatingDiameter));
        Put(t, F::txtTestingCount, QString::number(p.TestingCount));
        Put(t, F::txtZo, NumberText(p.GrooveDepth));
        Put(t, F::txtGrooveAngle, NumberText(p.GrooveAngle));
    }
    // A separate test rather than an else, so a type with both flags ends with the KORTEL values
    // in the shared boxes.
    if (Prog.KortelType) {
        Put(t, F::txtDc, NumberText(p.CoatingEA));
        Put(t, F::txtPreload0, NumberText(p.PreloadLoad));
        Put(t, F::txtLoadGap, FloatText(p.GaugeLength));
        Put(t, F::txtZo, QString::number(p.RateCalculationPct));
    }
    if (Prog.IsBendTest || Prog.KortelType) {
        // Only bend and KORTEL set the option buttons; the other families keep PanelTexts'
        // defaults.
        t.preloadOption = p.PreloadType;
        t.rateOption = p.ExptType;
        Put(t, F::txtPreload1, NumberText(p.PreloadStress));
        Put(t, F::txtPreload2, NumberText(p.PreloadStrain));
        Put(t, F::txtRate1, FloatText(p.ExptStressRate));
        Put(t, F::txtRate2, FloatText(p.ExptStrainRate));
    }
    if (StripOrPullout()) {
        Put(t, F::txtLoadGap, FloatText(p.PullLength));
        // The strip speed default is a third of a metre per minute in µm/s:
        // six figures are what the user can read.
        Put(t, F::txtRate0, FormatSignificant(p.ExptSpeed, -6));
        Put(t, F::txtZo, QString::number(p.StartAnalysisPct));
        Put(t, F::txtGrooveAngle, QString::number(p.StopAnalysisPct));
        Put(t, F::txtTestingCount, FloatText(p.ThresholdForce));
    }
    Put(t, F::txtSpecimenCount, QString::number(p.SpecimenCount));
    Put(t, F::txtDf, NumberText(p.FiberDiameter));
    Put(t, F::txtEo, NumberText(p.Modulus));
    Put(t, F::txtEa, NumberText(p.ModulusA));
    t.positionToolTip = QString("Position of the translation stage in motor steps. ") +
                        "One step = " + NumberText(p.MicronsPerStep) + " µm";
    return t;
}

std::array<bool, 3> RateFieldsEnabled(int rateOption) {
    // Exactly one rate box is enabled for options 0 to 2; any other option, such as 3, enables
    // none.
    return {rateOption == 0, rateOption == 1, rateOption == 2};
}

std::array<bool, 3> PreloadFieldsEnabled(int preloadOption) {
    // Preload option 0 enables no box, matching PreloadMoveSpeed's speed of 0 for that option.
    return {preloadOption == 1, preloadOption == 2, preloadOption == 3};
}

RateChoice ChooseRate(int chosen, int previous) {
    RateChoice choice{chosen, true};
    // The tension tester runs stress and strain rates under its servo; the
    // other controller types have no way to.
    if (Prog.Rabbit && !Prog.KortelType && (chosen == 1 || chosen == 2)) {
        MsgBox("Constant stress/strain rate mode not\rnot implemented in " + Prog.ProgramType,
               Mb::Critical, "MODE NOT IMPLEMENTED");
        choice = {previous, false};
    } else if (Prog.KortelType && chosen == 3) {
        MsgBox("Static fatigue not yet implemented in KORTEL", Mb::Critical,
               "MODE NOT IMPLEMENTED");
        choice = {0, false};
    }
    // Selecting the replacement option is itself a choice of that option.
    Param.ExptType = choice.selected;
    return choice;
}

void ChoosePreload(int chosen) {
    Param.PreloadType = chosen;
}

QString NextFocusCommand(int32_t position) {
    if (Prog.IsBendTest) {
        // Converts the load gap from mm to motor steps: 10 mm at 1 µm/step is 10000, so position
        // 5000 gives "cmdLoad".
        const double loadPosition = Param.LoadGap * 1000 / Param.MicronsPerStep;
        return position < loadPosition ? "cmdLoad" : "cmdBreak";
    }
    if (Prog.LoadCellType && position >= 1)
        return "cmdLoad";
    // An empty name is returned for any other type, or for a load-cell position below 1.
    return {};
}

QString PreloadSpeedText() {
    const QString micro = "µ";
    // Modes 1 and 2 are the fixed and user speeds; 0 and any other value mean the maximum speed.
    switch (Param.PreloadSpeedMode) {
        case 1:
            // KORTEL describes mode 1 as a strain rate; other types give it as 1000 µm/s.
            if (Prog.KortelType)
                return "Speed 0.3 %/min";
            return "Speed 1000 " + micro + "m/s";
        case 2:
            return "Speed " + QString::number(std::llround(Param.PreloadUserSpeed)) + " " + micro +
                   "m/s";
        default:
            // llround gives a whole number: 2000 steps/s at 1.5 µm/step reads "Speed 3000 µm/s".
            return "Speed " + QString::number(std::llround(MaximumSpeed())) + " " + micro + "m/s";
    }
}

PreloadSpeedCaptions PreloadSpeedWindowCaptions() {
    PreloadSpeedCaptions c;
    c.options[0] = "Maximum - " + NumberText(MaximumSpeed()) + " µm/s";
    // The caption is chosen by LoadCellType, while PreloadSpeedText chooses by KortelType.
    c.options[1] = Prog.LoadCellType ? QString("0.3 %/min") + " (nominal) - specified by FOTP-28C"
                                     : QString("1000 µm/s - specified by ITM-13");
    c.description = "Standard test procedures (e.g. " + PreloadStandard() +
                    ") specify that specimens can be quickly loaded to about 50% of the " +
                    "failure stress. Typically the preload speed is also specified. That " +
                    "speed is set here.";
    return c;
}

bool ChoosePreloadSpeedMode(int mode) {
    Param.PreloadSpeedMode = mode;
    // True only for mode 2, the mode whose speed comes from PreloadUserSpeed.
    return mode == 2;
}

double PreloadMoveSpeed() {
    // Preload type 0 means no preload, so the preload move speed is 0.
    return Param.PreloadType == 0 ? 0 : PreloadSpeedOfMode();
}

double PreloadSpeedOfMode() {
    // Uses the same mode numbers as PreloadSpeedText, whose default case also means the maximum
    // speed.
    switch (Param.PreloadSpeedMode) {
        case 1:
            return 1000;
        case 2:
            return Param.PreloadUserSpeed;
        default:
            return MaximumSpeed();
    }
}

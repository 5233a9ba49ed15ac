// The set-up panel's rules without a window: which parameter a field edits
// in each program type, what the fields show, the rate and preload choices,
// the next command, and the preload speed texts.

#include <gtest/gtest.h>

#include "seams/Services.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "params/SetupPanelLogic.h"
#include "support/ProgramFixture.h"

namespace {

// Adds two helpers to the program fixture: Start switches to a program type and then loads its
// parameters, and Text reads one field's shown value from a PanelTexts.
class SetupPanelLogicTest : public ProgramFixture {
protected:
    // The type is selected before the parameters are loaded. The binding test calls StartAs alone
    // because it only looks up which parameter a field edits.
    void Start(ProgramKind kind) {
        StartAs(kind);
        LoadParameters();
    }
    // fields is indexed by the PanelField enum's integer value. A field that filling left unset
    // comes back as the marker "<untouched>", so a test can tell it apart from a field set to an
    // empty text.
    static QString Text(const PanelTexts& texts, PanelField field) {
        return texts.fields[static_cast<size_t>(field)].value_or("<untouched>");
    }
};

// One row of the binding table. key is the parameter the field edits in that program type, or
// empty when there is none; unhandled is the information text expected instead, or empty when
// there is none.
struct BindingCase {
    ProgramKind kind;
    PanelField field;
    const char* key;
    const char* unhandled;
};

TEST_F(SetupPanelLogicTest, EachProgramTypeBindsTheFieldsToItsOwnParameters) {
    using F = PanelField;
    using K = ProgramKind;
    // An empty key with an empty unhandled text means the field is simply unused in that type, as
    // with Kortel's txtGrooveAngle. Quillo's txtDc has no key either, but it carries a message
    // that names a validate routine.
    const BindingCase cases[] = {
        {K::BivaneDirect, F::txtLoadGap, "LoadGap", ""},
        {K::BivanePro, F::txtZo, "GrooveDepth", ""},
        {K::BivaneDirect, F::txtPreload0, "PreloadGap", ""},
        {K::Kortel, F::txtDc, "CoatingEA", ""},
        {K::Kortel, F::txtLoadGap, "GaugeLength", ""},
        {K::Kortel, F::txtZo, "RateCalculation%", ""},
        {K::Kortel, F::txtGrooveAngle, "", ""},
        {K::Kortel, F::txtTestingCount, "", ""},
        {K::Kortel, F::txtPreload0, "PreloadLoad", ""},
        {K::Mavek, F::txtDc, "", ""},
        {K::Draxo, F::txtLoadGap, "PullLength", ""},
        {K::Mavek, F::txtZo, "StartAnalysis%", ""},
        {K::Draxo, F::txtGrooveAngle, "StopAnalysis%", ""},
        {K::Mavek, F::txtTestingCount, "ThresholdForce", ""},
        {K::Quillo, F::txtDc, "", "Mode not handled in txtDc_Validate"},
        {K::Quillo, F::txtLoadGap, "", "Unhandle mode in frmMain.txtLoadGap_Validate"},
        {K::Quillo, F::txtZo, "", "Unhandled mode in txtZo_Validate"},
        {K::Quillo, F::txtTestingCount, "", "Unhandled mode in txtTestingCount_Validate"},
        {K::Quillo, F::txtGrooveAngle, "", ""},
        {K::Quillo, F::txtDf, "FiberDiameter", ""},
        {K::Mavek, F::txtRate1, "ExptStressRate", ""},
    };
    // Bindings are read right after StartAs, without loading any parameters.
    for (const BindingCase& c : cases) {
        StartAs(c.kind);
        const FieldBinding binding = BindingFor(c.field);
        // The trace names the program type and the field's integer value, so a failing row can be
        // found in the table.
        SCOPED_TRACE((Prog.ProgramType + " field " + QString::number(int(c.field))).toStdString());
        EXPECT_EQ(binding.key, QString(c.key));
        EXPECT_EQ(binding.unhandled, QString(c.unhandled));
    }
}

// ValidatePanelField returns false when it accepts a value. On refusal it returns true, keeps the
// stored parameter and writes that stored value back into the text. Here 900 falls outside 5 to
// 200 mm, so LoadGap stays 25 and the text returns to "25".
TEST_F(SetupPanelLogicTest, ValidationStoresGoodValuesAndRestoresTheStoredOneOnRefusal) {
    Start(ProgramKind::BivaneDirect);
    QString text = "25";
    EXPECT_FALSE(ValidatePanelField(PanelField::txtLoadGap, text));
    EXPECT_EQ(Param.LoadGap, 25);

    // Scripts the critical box the refusal below must raise.
    dialogs.Expect("BAD VALUE");
    text = "900";
    EXPECT_TRUE(ValidatePanelField(PanelField::txtLoadGap, text));
    EXPECT_EQ(Param.LoadGap, 25);
    EXPECT_EQ(text, "25");
    EXPECT_EQ(dialogs.Last().text, "Fiber load gap is outside the range 5 to 200 mm");
    EXPECT_EQ(dialogs.Last().style, Mb::Critical);
}

// In Quillo, txtZo edits no parameter. Validation only shows the binding's information text and
// returns false, and it leaves both percentages alone that txtZo edits in other types:
// StartAnalysis% in Mavek and RateCalculation% in Kortel.
TEST_F(SetupPanelLogicTest, AnUnhandledTypeShowsItsInformationBoxAndChangesNothing) {
    Start(ProgramKind::Quillo);
    const Parameters before = Param;
    dialogs.Expect("Unhandled mode in txtZo_Validate");
    QString text = "55";
    EXPECT_FALSE(ValidatePanelField(PanelField::txtZo, text));
    EXPECT_EQ(dialogs.Last().style, Mb::Information);
    EXPECT_EQ(Param.StartAnalysisPct, before.StartAnalysisPct);
    EXPECT_EQ(Param.RateCalculationPct, before.RateCalculationPct);
    // A field with no parameter in this type accepts and stores nothing.
    text = "junk";
    // No dialog is scripted for this call, because in Quillo txtGrooveAngle has neither a key nor
    // a message.
    EXPECT_FALSE(ValidatePanelField(PanelField::txtGrooveAngle, text));
}

// Filling reads the current parameters. The values set here, such as ExptStressRate 0.1f, appear
// next to the defaults loaded by Start, and ExptType and PreloadType come back as the rate and
// preload option indexes.
TEST_F(SetupPanelLogicTest, FillingShowsTheBendParametersAndTheSelectedOptions) {
    Start(ProgramKind::BivaneDirect);
    Param.ExptType = 2;
    Param.PreloadType = 3;
    Param.ExptStressRate = 0.1f;
    Param.MicronsPerStep = 0.5;
    const PanelTexts t = StuffTextBoxes();
    EXPECT_EQ(Text(t, PanelField::txtLoadGap), "10");
    EXPECT_EQ(Text(t, PanelField::txtGrooveAngle), "90");
    EXPECT_EQ(Text(t, PanelField::txtEa), "2.125");
    EXPECT_EQ(Text(t, PanelField::txtRate1), "0.1");  // the float's own digits
    EXPECT_EQ(Text(t, PanelField::txtDc), "250");
    EXPECT_EQ(t.rateOption, 2);
    EXPECT_EQ(t.preloadOption, 3);
    // The tool tip carries MicronsPerStep, so it shows 0.5 µm for the value set above.
    EXPECT_EQ(t.positionToolTip,
              "Position of the translation stage in motor steps. One step = 0.5 µm");
}

// For Mavek no rate option is set, and txtDc keeps the untouched marker because that type binds
// nothing to it. txtRate0 shows a derived speed, 8333.33.
TEST_F(SetupPanelLogicTest, FillingAStripTesterShowsItsAnalysisWindowAndSpeed) {
    Start(ProgramKind::Mavek);
    const PanelTexts t = StuffTextBoxes();
    EXPECT_EQ(Text(t, PanelField::txtLoadGap), "30");
    EXPECT_EQ(Text(t, PanelField::txtRate0), "8333.33");
    EXPECT_EQ(Text(t, PanelField::txtZo), "20");
    EXPECT_EQ(Text(t, PanelField::txtGrooveAngle), "100");
    EXPECT_EQ(Text(t, PanelField::txtTestingCount), "0");
    EXPECT_EQ(Text(t, PanelField::txtDc), "<untouched>");
    EXPECT_FALSE(t.rateOption.has_value());
}

// ChooseRate takes the clicked option and the option currently shown. An accepted choice stores
// ExptType. A refused one leaves ExptType alone and reports the shown option as selected.
// RateFieldsEnabled gives the enabled state of three rate fields: option 1 enables only the middle
// one, and option 3 enables none.
TEST_F(SetupPanelLogicTest, RateChoicesAndTheirRefusals) {
    Start(ProgramKind::BivaneDirect);
    RateChoice choice = ChooseRate(3, 0);
    EXPECT_TRUE(choice.accepted);
    EXPECT_EQ(Param.ExptType, 3);
    EXPECT_EQ(RateFieldsEnabled(3), (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(RateFieldsEnabled(1), (std::array<bool, 3>{false, true, false}));

    Start(ProgramKind::BivanePro);
    Param.ExptType = 3;
    dialogs.Expect("MODE NOT IMPLEMENTED");
    // BivanePro refuses option 2 while option 3 is shown, so selected stays 3. The expected
    // message holds a carriage return between its two lines.
    choice = ChooseRate(2, 3);
    EXPECT_FALSE(choice.accepted);
    EXPECT_EQ(choice.selected, 3);
    EXPECT_EQ(Param.ExptType, 3);
    EXPECT_EQ(dialogs.Last().text,
              "Constant stress/strain rate mode not\rnot implemented in BIVANE Pro");
    EXPECT_EQ(dialogs.Last().style, Mb::Critical);

    // The tension tester's servo runs both rate modes.
    Start(ProgramKind::Kortel);
    for (const int rate : {1, 2}) {
        choice = ChooseRate(rate, 0);
        EXPECT_TRUE(choice.accepted) << rate;
        EXPECT_EQ(Param.ExptType, rate);
    }
    // Kortel refuses option 3 with the static fatigue text, and selected falls back to the shown
    // option 0.
    Param.ExptType = 0;
    dialogs.Expect("MODE NOT IMPLEMENTED");
    choice = ChooseRate(3, 0);
    EXPECT_EQ(choice.selected, 0);
    EXPECT_EQ(Param.ExptType, 0);
    EXPECT_EQ(dialogs.Last().text, "Static fatigue not yet implemented in KORTEL");
}

// Preload option 0 disables all three preload fields, while option 2 enables only the middle one.
TEST_F(SetupPanelLogicTest, PreloadNoneLeavesNoPreloadField) {
    Start(ProgramKind::BivaneDirect);
    ChoosePreload(0);
    EXPECT_EQ(Param.PreloadType, 0);
    EXPECT_EQ(PreloadFieldsEnabled(0), (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(PreloadFieldsEnabled(2), (std::array<bool, 3>{false, true, false}));
}

// With LoadGap 10 mm and 0.5 µm per step, the loading gap is 10 × 1000 / 0.5 = 20000 steps. One
// step short of it the next command is cmdLoad, and at it the command is cmdBreak.
TEST_F(SetupPanelLogicTest, TheNextCommandFollowsTheFaceplatePosition) {
    Start(ProgramKind::BivaneDirect);
    Param.LoadGap = 10;
    Param.MicronsPerStep = 0.5;
    EXPECT_EQ(NextFocusCommand(0), "cmdLoad");  // after a break: closed
    EXPECT_EQ(NextFocusCommand(19999), "cmdLoad");
    EXPECT_EQ(NextFocusCommand(20000), "cmdBreak");  // at the loading gap
    // For Kortel, position 0 gives no command and position 1 already gives cmdLoad.
    Start(ProgramKind::Kortel);
    EXPECT_EQ(NextFocusCommand(0), "");
    EXPECT_EQ(NextFocusCommand(1), "cmdLoad");
}

// With MaxStepRate 2000 and 0.5 µm per step, 2000 × 0.5 = 1000 µm/s, the speed that both the first
// two captions show.
TEST_F(SetupPanelLogicTest, PreloadSpeedTextsAndTheSpeedOfThePreloadMove) {
    Start(ProgramKind::BivaneDirect);
    Param.MaxStepRate = 2000;
    Param.MicronsPerStep = 0.5;
    Param.PreloadUserSpeed = 123.6;
    const PreloadSpeedCaptions bend = PreloadSpeedWindowCaptions();
    EXPECT_EQ(bend.options[0], "Maximum - 1000 µm/s");
    EXPECT_EQ(bend.options[1], "1000 µm/s - specified by ITM-13");
    EXPECT_TRUE(
        bend.description.startsWith("Standard test procedures (e.g. ITM-13) specify that "
                                    "specimens can be quickly loaded to about 50% of the "
                                    "failure stress. Typically"));
    // Each row holds a speed mode, the expected label and the speed of the preload move. Only mode
    // 2 makes ChoosePreloadSpeedMode return true. It uses PreloadUserSpeed, which the label rounds
    // from 123.6 to 124 while the move keeps 123.6.
    const struct {
        int mode;
        const char* label;
        double move;
    } modes[] = {
        {0, "Speed 1000 µm/s", 1000}, {1, "Speed 1000 µm/s", 1000}, {2, "Speed 124 µm/s", 123.6}};
    Param.PreloadType = 1;
    for (const auto& m : modes) {
        EXPECT_EQ(ChoosePreloadSpeedMode(m.mode), m.mode == 2);
        EXPECT_EQ(PreloadSpeedText(), m.label);
        EXPECT_DOUBLE_EQ(PreloadMoveSpeed(), m.move);
    }
    Param.PreloadType = 0;
    EXPECT_EQ(PreloadMoveSpeed(), 0);  // no preload, no preload move

    // For Kortel the preload speed is given in %/min, and the captions cite FOTP-28C in place of
    // ITM-13.
    Start(ProgramKind::Kortel);
    Param.PreloadSpeedMode = 1;
    EXPECT_EQ(PreloadSpeedText(), "Speed 0.3 %/min");
    EXPECT_EQ(PreloadSpeedWindowCaptions().options[1],
              "0.3 %/min (nominal) - specified by FOTP-28C");
    EXPECT_TRUE(PreloadSpeedWindowCaptions().description.contains("(e.g. FOTP-28C)"));
}

}  // namespace

/*
 * Checks that starting each program kind fills the Prog globals with the expected name, window
 * title, icon path and feature flags, and that a mismatch between the built version and the
 * project version raises a warning dialog at start-up. ProgramFixture supplies StartAs, the dialog
 * recorder, and the Prog and Param globals that the checks read.
 */
#include <gtest/gtest.h>

#include "program/WritableProgramGlobals.h"
#include "program/ProgramGlobals.h"
#include "params/Parameters.h"
#include "support/ProgramFixture.h"

namespace {

class ProgramTypeTest : public ProgramFixture {};

TEST_F(ProgramTypeTest, EachTypeHasItsNameTitleIconAndSwitches) {
    // Only the first three kinds have loadCell set to false. The other kinds each turn on exactly
    // one of the kortel, mavek, draxo or quillo flags, except WENDO, which shares the kortel flag.
    struct Case {
        ProgramKind kind;
        const char* type;
        const char* title;
        const char* icon;
        bool rabbit, loadCell, kortel, mavek, draxo, quillo;
    } cases[] = {
        {ProgramKind::BivaneDirect, "BIVANE Direct",
         "BIVANE Direct - Control Program for Two-Point Bend Apparatus", "BIVANE.ICO", false, false,
         false, false, false, false},
        {ProgramKind::BivanePro, "BIVANE Pro",
         "BIVANE Pro - Control Program for Two-Point Bend Apparatus", "BIVANE.ICO", true, false,
         false, false, false, false},
        {ProgramKind::BivaneVantor, "BIVANE Vantor",
         "BIVANE Vantor - Control Program for Two-Point Bend Apparatus", "BIVANE.ICO", true, false,
         false, false, false, false},
        {ProgramKind::Kortel, "KORTEL", "KORTEL - Control Program for the Tension Tester",
         "KORTEL.ICO", true, true, true, false, false, false},
        {ProgramKind::Mavek, "MAVEK", "MAVEK - Control Program for Strip Force Measurement",
         "MAVEK.ICO", true, true, false, true, false, false},
        {ProgramKind::Draxo, "DRAXO", "DRAXO - Control Program for Pullout Force Measurement",
         "DRAXO.ICO", true, true, false, false, true, false},
        {ProgramKind::Quillo, "QUILLO", "QUILLO - Control Program for Tensile Proof Tester",
         "QUILLO.ICO", true, true, false, false, false, true},
        {ProgramKind::Wendo, "WENDO", "WENDO - Control Program for Table Top Tensile Tester",
         "WENDO.ICO", true, true, true, false, false, false},
    };
    // All kinds are started one after another in the same fixture, so every value must be
    // overwritten by the next StartAs and not left over from the previous kind. SCOPED_TRACE adds
    // the type name to any failure inside the loop.
    for (const Case& c : cases) {
        StartAs(c.kind);
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Prog.ProgramType, c.type);
        EXPECT_EQ(Prog.ProgramTitle, c.title);
        // The icon is expected in the application folder, joined with a single "/".
        EXPECT_EQ(Prog.IconFile, Prog.AppPath + "/" + c.icon);
        EXPECT_EQ(Prog.ApplicationTitle, c.type);
        EXPECT_EQ(Prog.Rabbit, c.rabbit);
        EXPECT_EQ(Prog.LoadCellType, c.loadCell);
        // IsBendTest is checked to be the exact opposite of LoadCellType for every kind.
        EXPECT_EQ(Prog.IsBendTest, !c.loadCell);
        EXPECT_EQ(Prog.KortelType, c.kortel);
        EXPECT_EQ(Prog.MavekType, c.mavek);
        EXPECT_EQ(Prog.DraxoType, c.draxo);
        EXPECT_EQ(Prog.QuilloType, c.quillo);
        EXPECT_FALSE(Param.DebugMode);
    }
}

// Changing VersionString through WritableProgramGlobals makes it differ from BuiltVersion. The
// dialog is registered with Expect before SetProgramType shows it.
TEST_F(ProgramTypeTest, VersionNumbersAgreeOrStartUpWarns) {
    EXPECT_EQ(BuiltVersion(), "1.05");
    WritableProgramGlobals().VersionString = "1.04";
    dialogs.Expect("Warning: project and predefined version numbers differ!");
    SetProgramType(ProgramKind::BivaneDirect);
    // The warning text is followed by two CR characters, then the built version and the project
    // version, in that order.
    EXPECT_EQ(dialogs.Last().text,
              "Warning: project and predefined version numbers differ!\r\r1.05 and 1.04");
    EXPECT_EQ(dialogs.Last().style, Mb::Information);
}

// HighLow turns a line state into the words used in messages.
TEST(HighLow, NamesTheState) {
    EXPECT_EQ(HighLow(true), "High");
    EXPECT_EQ(HighLow(false), "Low");
}

}  // namespace

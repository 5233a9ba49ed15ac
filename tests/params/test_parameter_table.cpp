/*
 * Tests the parameter table that loads, saves and resets parameters, validates typed values, and
 * reads or writes them as key-value lines, for each program type. The table is driven through
 * shared state: the action, line name, line value, status, output string and counter are set in
 * ParameterState before RunParameterTable runs. Results are read back from Param, the fake
 * settings map and the fake dialogs. Most tests call LoadParameters first so that Param holds the
 * defaults that reset, validation and the changed-only writer compare against. Each dialog a call
 * should raise is announced with dialogs.Expect, with any reply it should get, before that call.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

#include "startup/ProgramState.h"
#include "seams/Services.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "platform/IniSettingsStore.h"
#include "support/ProgramFixture.h"

namespace {

class ParameterTableTest : public ProgramFixture {
protected:
    // Stored keys sit under the program type's section name, so a key is looked up with that
    // prefix.
    QString Stored(const QString& key) { return settings.values.value("BIVANE Direct/" + key); }
    // Runs one configuration-style line through the table.
    int16_t SetLine(const QString& name, const QString& value,
                    ParameterAction action = ParameterAction::SetFromFile) {
        ParameterState.action = action;
        ParameterState.lineName = name;
        ParameterState.lineValue = value;
        // lineStatus is cleared first so that a key no row matches reads back as 0. These tests
        // show 1 for a matched key, whether its value was taken or did not convert, and 3 for a
        // value out of range.
        ParameterState.lineStatus = 0;
        RunParameterTable();
        return ParameterState.lineStatus;
    }
    QString Written(ParameterAction action) {
        QString out;
        ParameterState.action = action;
        // The table appends written lines through this pointer and counts them in counter. The
        // pointer is cleared afterwards so that no later run writes into the local string once it
        // is gone.
        ParameterState.output = &out;
        ParameterState.counter = 0;
        RunParameterTable();
        ParameterState.output = nullptr;
        return out;
    }
};

// The fields are set to 1 first to show that loading from an empty store overwrites them with
// defaults instead of leaving them as they were.
TEST_F(ParameterTableTest, FirstStartLeavesEveryParameterAtItsDefault) {
    Param.MaxStepRate = 1;
    Param.GrooveAngle = 1;
    LoadParameters();
    EXPECT_EQ(Param.MaxStepRate, 2000);
    EXPECT_EQ(Param.GrooveAngle, 90);
    EXPECT_EQ(Param.ModulusA, 2.125);
    EXPECT_EQ(Param.ExptSpeed, 2000);  // MaxStepRate x MicronsPerStep
    EXPECT_EQ(Param.LPTnum, 0);        // outside 1-10: no port chosen yet
    EXPECT_EQ(Param.BreakSound, "Beep");
    EXPECT_EQ(Param.GridColWidths,
              "500,500,300,600,600,800,800,800,800,900,800,800,800,800,2000,2000");
    EXPECT_EQ(Param.CopySpecialColumns, (std::array<int16_t, 5>{14, 6, 9, 0, 0}));
    EXPECT_TRUE(Param.Noisy);
    EXPECT_EQ(Param.AutoFileName, Prog.AppPath + "/LOADER/");
}

// Loading goes row by row, so an unreadable or oversized text leaves only its own parameter at its
// default while the others are still read.
TEST_F(ParameterTableTest, LoadReadsStoredTextsAndKeepsDefaultsForBadOnes) {
    settings.values["BIVANE Direct/MaxStepRate"] = "3500";
    settings.values["BIVANE Direct/Noisy"] = "False";
    settings.values["BIVANE Direct/ExptStressRate"] = "0.5";
    settings.values["BIVANE Direct/SpecimenCount"] = "not a number";
    settings.values["BIVANE Direct/TestingCount"] = "70000";    // does not fit 16 bits
    settings.values["BIVANE Direct/DebugMode"] = "True";        // never stored: ignored
    settings.values["BIVANE Direct/LoaderAttached"] = "False";  // always its default
    settings.values["BIVANE Direct/DataFileName"] = "/data/run 1.dat";
    LoadParameters();
    EXPECT_EQ(Param.MaxStepRate, 3500);
    EXPECT_EQ(Param.ExptSpeed, 3500);  // its default follows the loaded rate
    EXPECT_FALSE(Param.Noisy);
    EXPECT_FLOAT_EQ(Param.ExptStressRate, 0.5f);
    EXPECT_EQ(Param.SpecimenCount, 1);
    EXPECT_EQ(Param.TestingCount, 1);
    EXPECT_FALSE(Param.DebugMode);
    EXPECT_TRUE(Param.LoaderAttached);
    EXPECT_EQ(Param.DataFileName, "/data/run 1.dat");
}

// Saving writes booleans as True or False and this float as the plain decimal 0.00005. LPTnum is
// stored here even at its out-of-range default, while the serial port number is not.
TEST_F(ParameterTableTest, SaveStoresAllButNeverStoredAndAlwaysDefaultRows) {
    LoadParameters();
    Param.SpecimenCount = 42;
    Param.ExptStrainRate = 0.00005f;
    Param.DebugMode = true;
    SaveParameters();
    EXPECT_EQ(Stored("SpecimenCount"), "42");
    EXPECT_EQ(Stored("ExptStrainRate"), "0.00005");
    EXPECT_EQ(Stored("Noisy"), "True");
    EXPECT_EQ(Stored("LPTnum"), "0");
    EXPECT_FALSE(settings.values.contains("BIVANE Direct/DebugMode"));
    EXPECT_FALSE(settings.values.contains("BIVANE Direct/LoaderAttached"));
    EXPECT_FALSE(settings.values.contains("BIVANE Direct/COMnum"));
}

// The stored form is hex text, 16 digits per group. Loading text of the wrong length or with
// non-hex letters gives an empty password.
TEST_F(ParameterTableTest, EmailPasswordIsStoredEncipheredAndReadBack) {
    LoadParameters();
    Param.EmailPassword = "s3cret pass";
    SaveParameters();
    const QString stored = Stored("EmailPassword");
    EXPECT_EQ(stored.size(), 32);  // two groups of 16 hex digits for 11 characters
    EXPECT_FALSE(stored.contains("s3cret"));
    Param.EmailPassword.clear();
    LoadParameters();
    EXPECT_EQ(Param.EmailPassword, "s3cret pass");

    // The three texts are too short, one digit past a full group, and the right length with
    // non-hex letters.
    for (const char* bad : {"XYZ", "0123456789ABCDEF0", "GGGGGGGGGGGGGGGG"}) {
        settings.values["BIVANE Direct/EmailPassword"] = bad;
        LoadParameters();
        EXPECT_EQ(Param.EmailPassword, "") << bad;
    }
}

// Uses a real INI file instead of the in-memory map to check that commas, spaces and the
// enciphered password survive the file. The inner block ends the first store after Flush, and the
// program state is reset, so the second load can only read what reached the file.
TEST_F(ParameterTableTest, AValueStoredByOneRunIsReadBackByTheNext) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Korvane.ini");
    {
        IniSettingsStore store(file);
        Svc().settings = &store;
        LoadParameters();
        Param.SpecimenCount = 77;
        Param.DataFileName = "/home/lab/bend, series 2.dat";
        Param.EmailPassword = "pw";
        SaveParameters();
        store.Flush();
    }
    IniSettingsStore second(file);
    Svc().settings = &second;
    ResetProgramState();
    SetProgramType(ProgramKind::BivaneDirect);
    LoadParameters();
    EXPECT_EQ(Param.SpecimenCount, 77);
    EXPECT_EQ(Param.DataFileName, "/home/lab/bend, series 2.dat");
    EXPECT_EQ(Param.EmailPassword, "pw");
    // The fixture's store is put back because both local stores are gone once the test ends.
    Svc().settings = &settings;
}

// With every value at its default, reset only reports that and asks nothing.
TEST_F(ParameterTableTest, ResetWithEverythingAtDefaultSaysSoAndChangesNothing) {
    LoadParameters();
    dialogs.Expect("No parameters need to be reset to their default values");
    ResetParameters();
}

TEST_F(ParameterTableTest, ResetListsChangedValuesAndResetsOnYes) {
    LoadParameters();
    Param.SpecimenCount = 5;
    Param.BreakSound = "";
    Param.AutoEmail = "someone.with.a.long.address@example.com";
    Param.MaxStepRate = 3000;  // kept on reset
    Param.LPTnum = 2;          // kept on reset
    Param.LoaderAttached = false;
    dialogs.Expect("RESET PARAMETERS", Mb::Yes);
    ResetParameters();
    // Old and new values are separated by \r. Empty text shows as two quote marks, and a long text
    // is cut to its first 20 characters plus dots. ExptSpeed and PreloadUserSpeed still hold 2000,
    // but their defaults now come from the rate of 3000.
    EXPECT_EQ(dialogs.Last().text,
              "The following parameters will be reset:\r\r"
              "SpecimenCount from 5 to 1\r"
              "ExptSpeed from 2000 to 3000\r"  // its default follows MaxStepRate
              "BreakSound from \"\" to Beep\r"
              "PreloadUserSpeed from 2000 to 3000\r"
              "AutoEmail from someone.with.a.long.... to \"\"\r"
              "\rDo you want to continue?");
    EXPECT_EQ(dialogs.Last().style, Mb::YesNo);
    EXPECT_EQ(Param.SpecimenCount, 1);
    EXPECT_EQ(Param.BreakSound, "Beep");
    EXPECT_EQ(Param.AutoEmail, "");
    EXPECT_EQ(Param.MaxStepRate, 3000);
    EXPECT_EQ(Param.LPTnum, 2);
    // LoaderAttached keeps false and is absent from the list, so reset passes over that row.
    EXPECT_FALSE(Param.LoaderAttached);
}

TEST_F(ParameterTableTest, ResetAnsweredNoChangesNothing) {
    LoadParameters();
    Param.SpecimenCount = 5;
    dialogs.Expect("RESET PARAMETERS", Mb::No);
    ResetParameters();
    EXPECT_EQ(Param.SpecimenCount, 5);
}

// Key lookup ignores letter case. An unknown key, a key already at its default and a key that
// reset passes over all raise the same critical message and change nothing.
TEST_F(ParameterTableTest, ResetSingleParameter) {
    LoadParameters();
    Param.GridColWidths = "1,2,3";
    ResetSingleParameter("gridcolwidths");
    EXPECT_EQ(Param.GridColWidths,
              "500,500,300,600,600,800,800,800,800,900,800,800,800,800,2000,2000");

    for (const char* key : {"NoSuchKey", "GridColWidths" /* now at default */, "MaxStepRate"}) {
        if (QString(key) == "MaxStepRate")
            Param.MaxStepRate = 999;
        dialogs.Expect("BUG!");
        ResetSingleParameter(key);
        EXPECT_EQ(dialogs.Last().text, "Reset single parameter failed - was not recognised");
        EXPECT_EQ(dialogs.Last().style, Mb::Critical);
    }
    EXPECT_EQ(Param.MaxStepRate, 999);
}

// On acceptance profValidate returns false and stores the number, and both bounds, 0 and 2000, are
// accepted. On refusal it shows the range with its unit, writes the current value back into the
// text and leaves the parameter unchanged.
TEST_F(ParameterTableTest, ValidateAcceptsBoundsAndRejectsOutsideWithTheCurrentValueShown) {
    LoadParameters();
    QString text = "2000";
    EXPECT_FALSE(profValidate("HiCurrRate", text));
    EXPECT_EQ(Param.HiCurrRate, 2000);
    text = "0";
    EXPECT_FALSE(profValidate("hicurrrate", text));
    EXPECT_EQ(Param.HiCurrRate, 0);

    text = "2500";
    dialogs.Expect("BAD VALUE");
    EXPECT_TRUE(profValidate("HiCurrRate", text));
    EXPECT_EQ(dialogs.Last().text, "Min rate for high current is outside the range 0 to 2000 /s");
    EXPECT_EQ(dialogs.Last().style, Mb::Critical);
    EXPECT_EQ(text, "0");
    EXPECT_EQ(Param.HiCurrRate, 0);

    // The bound follows the current maximum step rate.
    QString rate = "3000";
    // Raising MaxStepRate to 3000 lifts HiCurrRate's upper bound, so the 2500 refused before is
    // now taken.
    EXPECT_FALSE(profValidate("MaxStepRate", rate));
    text = "2500";
    EXPECT_FALSE(profValidate("HiCurrRate", text));
    EXPECT_EQ(Param.HiCurrRate, 2500);
}

// Non-numeric text is refused and the text is put back to the current modulus, 72. A misspelt key
// gets the not-found report instead.
TEST_F(ParameterTableTest, ValidateRejectsTextAndUnknownKeys) {
    LoadParameters();
    QString text = "abc";
    dialogs.Expect("BAD VALUE");
    EXPECT_TRUE(profValidate("Modulus", text));
    EXPECT_EQ(dialogs.Last().text, "Fiber elastic modulus must be a number");
    EXPECT_EQ(text, "72");

    text = "5";
    dialogs.Expect("ERROR CALLING profValidate IN MODULE ProfileStuff");
    EXPECT_TRUE(profValidate("Modulous", text));
    EXPECT_EQ(dialogs.Last().text, "NO SUCH PARAMETER NAME\r\rParameter Modulous not found!");
}

// At the loaded values the messages limit the fiber to 250 µm and the coating to at least 125 µm,
// so 260 and 100 are refused and 125 passes.
TEST_F(ParameterTableTest, FiberAndCoatingDiametersBoundEachOther) {
    LoadParameters();
    QString text = "260";
    dialogs.Expect("BAD VALUE");
    EXPECT_TRUE(profValidate("FiberDiameter", text));
    EXPECT_EQ(dialogs.Last().text, "Fiber diameter is outside the range 10 to 250 µm");
    text = "100";
    dialogs.Expect("BAD VALUE");
    EXPECT_TRUE(profValidate("CoatingDiameter", text));
    EXPECT_EQ(dialogs.Last().text, "Coating diameter is outside the range 125 to 2000 µm");
    text = "125";
    EXPECT_FALSE(profValidate("CoatingDiameter", text));
}

// Line names match in any letter case. 41 is one past TestingCount's maximum of 40, so the status
// is 3, the value stays at 40, and the message repeats the text given along with the range.
TEST_F(ParameterTableTest, LinesSetValuesWithinRangeAndRefuseOthers) {
    LoadParameters();
    EXPECT_EQ(SetLine("TESTINGCOUNT", "40"), 1);
    EXPECT_EQ(Param.TestingCount, 40);
    EXPECT_EQ(SetLine("SpecimenCount", "12.5"), 1);  // integers round halves to even
    EXPECT_EQ(Param.SpecimenCount, 12);
    EXPECT_EQ(SetLine("Noisy", "False"), 1);
    EXPECT_FALSE(Param.Noisy);
    EXPECT_EQ(SetLine("NoSuchKey", "1"), 0);
    EXPECT_EQ(SetLine("LoadGap", "abc"), 1);  // does not convert: unchanged, still counts
    EXPECT_EQ(Param.LoadGap, 10);

    dialogs.Expect("outside the permitted range");
    EXPECT_EQ(SetLine("TestingCount", "41"), 3);
    EXPECT_EQ(Param.TestingCount, 40);
    EXPECT_EQ(dialogs.Last().text,
              "Parameter TestingCount- the value given (41) is outside the permitted range\r\n"
              "of 1 to 40 ");

    // Both bounds of the data file name are empty: no file may set it.
    dialogs.Expect("outside the permitted range");
    EXPECT_EQ(SetLine("DataFileName", "/tmp/x.dat"), 3);
    EXPECT_EQ(Param.DataFileName, "");
}

// Single-precision values typed exactly at a bound must pass both line setting and profValidate,
// while a value a hair outside still fails both. profValidate returns true only on refusal.
TEST_F(ParameterTableTest, SinglePrecisionValuesAtTheirBoundsAreAccepted) {
    const struct {
        ProgramKind kind;
        const char* key;
        const char* value;
        int16_t status;
    } cases[] = {
        {ProgramKind::BivaneDirect, "ExptStrainRate", "0.00005", 1},
        {ProgramKind::BivaneDirect, "ExptStrainRate", "5000", 1},
        {ProgramKind::BivaneDirect, "ExptStressRate", "0.0006", 1},
        {ProgramKind::BivaneDirect, "InsertLength", "10", 1},
        {ProgramKind::BivaneDirect, "SlackenLength", "30", 1},
        {ProgramKind::Kortel, "MinServoLoad", "0.01", 1},
        {ProgramKind::Kortel, "MinBreakLoad", "0.1", 1},
        {ProgramKind::Kortel, "BreakFactor", "0.1", 1},
        {ProgramKind::Kortel, "BreakFactor", "0.9", 1},
        // A hair outside is still outside.
        {ProgramKind::BivaneDirect, "ExptStrainRate", "0.0000499", 3},
        {ProgramKind::Kortel, "MinServoLoad", "0.0099", 3},
        {ProgramKind::Kortel, "BreakFactor", "0.9001", 3},
    };
    for (const auto& c : cases) {
        // StartAs switches the program type, and LoadParameters then gives that type's defaults,
        // so each case starts fresh.
        StartAs(c.kind);
        LoadParameters();
        if (c.status == 3)
            dialogs.Expect("outside the permitted range");
        EXPECT_EQ(SetLine(c.key, c.value), c.status) << c.key << " " << c.value;
        QString entry = c.value;
        if (c.status == 3)
            dialogs.Expect("BAD VALUE");
        EXPECT_EQ(profValidate(c.key, entry), c.status == 3) << c.key << " " << c.value;
    }
}

// Every row is written with floats at their bounds, then each line is fed back to check that it is
// accepted with status 1.
TEST_F(ParameterTableTest, AFileWrittenWithValuesAtTheirBoundsReadsBack) {
    for (ProgramKind kind : {ProgramKind::BivaneDirect, ProgramKind::Kortel}) {
        StartAs(kind);
        LoadParameters();
        Param.ExptStrainRate = 0.00005f;
        Param.ExptStressRate = 0.0006f;
        Param.MinServoLoad = 0.01f;
        Param.MinBreakLoad = 0.1f;
        Param.BreakFactor = 0.9f;
        const QStringList lines =
            Written(ParameterAction::WriteAll).split("\r\n", Qt::SkipEmptyParts);
        ASSERT_GT(lines.size(), 20);
        for (const QString& line : lines) {
            // The key runs up to the first blank and the value is the rest, with surrounding
            // quotes removed from text values.
            const qsizetype blank = line.indexOf(' ');
            QString value = line.mid(blank + 1);
            if (value.startsWith('"'))
                value = value.section('"', 1, 1);
            EXPECT_EQ(SetLine(line.left(blank), value), 1) << line.toStdString();
        }
        EXPECT_EQ(Param.ExptStrainRate, 0.00005f);
    }
}

// A number the field's type cannot hold is refused like any other out-of-range value, and the
// message shows the text as given rather than a converted number.
TEST_F(ParameterTableTest, ANumberTheVariableCannotHoldIsOutOfRange) {
    const struct {
        const char* key;
        const char* value;
        const char* range;
    } cases[] = {
        {"TestingCount", "70000", "of 1 to 40 "},
        {"RepeatSounds", "-40000", "of 0 to 60 "},
        {"EmailSMTPPort", "65536", "of 0 to 32767 "},
        {"SpecimenCount", "3000000000", "of 1 to 1000000 "},
        {"ExptStrainRate", "1e39", "of 0.00005 to 5000 %/min"},
        // Held, but out of bounds: shown as given, not as its 309 digits.
        {"Modulus", "1e308", "of 10 to 200 GPa"},
    };
    LoadParameters();
    // The copy taken before shows that no refused line changed its field.
    const Parameters before = Param;
    for (const auto& c : cases) {
        dialogs.Expect("outside the permitted range");
        EXPECT_EQ(SetLine(c.key, c.value), 3) << c.key;
        EXPECT_EQ(dialogs.Last().text, QString("Parameter ") + c.key + "- the value given (" +
                                           c.value + ") is outside the permitted range\r\n" +
                                           c.range);
        EXPECT_EQ(dialogs.Last().style, Mb::Critical);
    }
    EXPECT_EQ(Param.TestingCount, before.TestingCount);
    EXPECT_EQ(Param.RepeatSounds, before.RepeatSounds);
    EXPECT_EQ(Param.EmailSMTPPort, before.EmailSMTPPort);
    EXPECT_EQ(Param.SpecimenCount, before.SpecimenCount);
    EXPECT_EQ(Param.ExptStrainRate, before.ExptStrainRate);
}

// From a file, the echoed lineValue becomes the value as stored, so 1.50 turns into 1.5. From a
// script the typed text is kept, though both set the value.
TEST_F(ParameterTableTest, FileLinesShowTheValueSetScriptLinesKeepTheirText) {
    LoadParameters();
    SetLine("ExptStressRate", "1.50", ParameterAction::SetFromFile);
    EXPECT_EQ(ParameterState.lineValue, "1.5");
    SetLine("ExptStressRate", "2.50", ParameterAction::SetFromScript);
    EXPECT_EQ(ParameterState.lineValue, "2.50");
    EXPECT_FLOAT_EQ(Param.ExptStressRate, 2.5f);
}

// Written lines are the key, a blank and the value, ending in CR LF. Text is trimmed and quoted,
// and empty text is written as a quoted blank. WriteChanged lists only rows that differ from their
// defaults.
TEST_F(ParameterTableTest, WritingListsStorableRowsAsKeyAndValue) {
    LoadParameters();
    Param.BreakSound = "  my sound  ";
    Param.AutoEmail = "";
    Param.SpecimenCount = 9;
    Param.EmailPassword = "hunter2";
    const QString all = Written(ParameterAction::WriteAll);
    EXPECT_TRUE(all.contains("BreakSound \"my sound\"\r\n"));
    EXPECT_TRUE(all.contains("\r\nAutoEmail \" \"\r\n"));  // an empty text reads back empty
    EXPECT_FALSE(all.contains("EmailPassword"));           // a secret never goes into a plain file
    EXPECT_FALSE(all.contains("hunter2"));
    EXPECT_TRUE(all.contains("ExptStrainRate 50\r\n"));
    EXPECT_FALSE(all.contains("DataFileName"));  // not written
    EXPECT_FALSE(all.contains("DebugMode"));     // never stored
    EXPECT_FALSE(all.contains("LPTnum"));
    EXPECT_EQ(ParameterState.counter, all.count("\r\n"));

    const QString changed = Written(ParameterAction::WriteChanged);
    EXPECT_EQ(changed, "SpecimenCount 9\r\nBreakSound \"my sound\"\r\n");
}

// A cast action value the table does not handle makes DoParameter raise the unknown-action
// message.
TEST_F(ParameterTableTest, UnknownActionIsReported) {
    ParameterState.action = static_cast<ParameterAction>(11);
    dialogs.Expect("Unknown action in DoParameter in module ProfileStuff");
    DoParameter(&Param.SpecimenCount, "SpecimenCount", "x", 1, 1, 2, "", 0);
}

// This type has its own defaults of 8333.33333 and 5000. Its speed limit reaches twice the full
// speed, and its stop analysis percentage is refused below 45. Modulus has no row here, so it is
// an unknown key.
TEST_F(ParameterTableTest, StripTesterHasItsOwnSpeedAndAnalysisWindow) {
    StartAs(ProgramKind::Mavek);
    LoadParameters();
    EXPECT_EQ(Param.ExptSpeed, 8333.33333);
    EXPECT_EQ(Param.MaxStepRate, 5000);
    EXPECT_EQ(Param.CopySpecialColumns, (std::array<int16_t, 5>{10, 2, 0, 0, 0}));
    QString speed = "10000";  // above one times, within twice the full speed
    EXPECT_FALSE(profValidate("ExptSpeed", speed));
    QString stop = "44";
    dialogs.Expect("BAD VALUE");
    EXPECT_TRUE(profValidate("StopAnalysis%", stop));
    EXPECT_EQ(dialogs.Last().text, "Stop force analysis is outside the range 45 to 100 %");
    QString modulus = "70";
    dialogs.Expect("ERROR CALLING profValidate IN MODULE ProfileStuff");
    EXPECT_TRUE(profValidate("Modulus", modulus));  // no fiber rows in this type
}

// All rows are written for each program type, so any key given two rows in one type shows up as a
// duplicate.
TEST_F(ParameterTableTest, EveryKeyHasOneRowInEveryProgramType) {
    for (ProgramKind kind : {ProgramKind::BivaneDirect, ProgramKind::BivanePro,
                             ProgramKind::BivaneVantor, ProgramKind::Kortel, ProgramKind::Mavek,
                             ProgramKind::Draxo, ProgramKind::Quillo, ProgramKind::Wendo}) {
        StartAs(kind);
        LoadParameters();
        QStringList keys;
        for (const QString& line : Written(ParameterAction::WriteAll).split("\r\n"))
            if (!line.isEmpty())
                keys << line.section(' ', 0, 0);
        EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size())
            << Prog.ProgramType.toStdString() << ": " << keys.join(' ').toStdString();
    }
}

// For these types the copy-special defaults come from the later block. Reset finds nothing to
// change, WriteChanged writes nothing, and a refused column 1 puts back that block's default.
TEST_F(ParameterTableTest, CopySpecialColumnsOfTheLaterBlockAloneApply) {
    const struct {
        ProgramKind kind;
        std::array<int16_t, 5> defaults;
    } cases[] = {
        {ProgramKind::Mavek, {10, 2, 0, 0, 0}},
        {ProgramKind::Quillo, {12, 4, 0, 0, 0}},
        {ProgramKind::Draxo, {16, 4, 11, 0, 0}},
        {ProgramKind::Kortel, {16, 4, 11, 0, 0}},
    };
    for (const auto& c : cases) {
        StartAs(c.kind);
        LoadParameters();
        EXPECT_EQ(Param.CopySpecialColumns, c.defaults) << Prog.ProgramType.toStdString();
        dialogs.Expect("No parameters need to be reset to their default values");
        ResetParameters();
        EXPECT_EQ(Written(ParameterAction::WriteChanged), "") << Prog.ProgramType.toStdString();
        QString entry = "99";
        dialogs.Expect("BAD VALUE");
        EXPECT_TRUE(profValidate("CopySpecialColumn1", entry)) << Prog.ProgramType.toStdString();
        EXPECT_EQ(entry, QString::number(c.defaults[0]));
        EXPECT_EQ(Param.CopySpecialColumns, c.defaults);
    }
}

// The reset list hides a secret behind asterisks, and answering No keeps it.
TEST_F(ParameterTableTest, TheResetListShowsASecretAsAsterisks) {
    LoadParameters();
    Param.EmailPassword = "hunter2";
    dialogs.Expect("RESET PARAMETERS", Mb::No);
    ResetParameters();
    EXPECT_EQ(dialogs.Last().text,
              "The following parameters will be reset:\r\r"
              "EmailPassword from ******** to \"\"\r"
              "\rDo you want to continue?");
    EXPECT_EQ(Param.EmailPassword, "hunter2");
}

// This type reads and stores the serial port number under its own section, does not store the
// parallel port number, and has 5000 as its step rate default.
TEST_F(ParameterTableTest, SystemControllerTypesUseTheSerialPortNumber) {
    StartAs(ProgramKind::BivanePro);
    settings.values["BIVANE Pro/COMnum"] = "3";
    LoadParameters();
    EXPECT_EQ(Param.COMnum, 3);
    EXPECT_EQ(Param.MaxStepRate, 5000);
    SaveParameters();
    EXPECT_FALSE(settings.values.contains("BIVANE Pro/LPTnum"));
}

}  // namespace

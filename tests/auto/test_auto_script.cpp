// Automatic-mode scripts: checking (which line fails, the section rule, the
// parameters a check leaves behind), the blocks applied before a run and a
// break, the counter boxes, script files on disk (encodings, junk, a
// read-only or failing target) and the questions of the set-up window's
// file commands.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "auto/AutoScript.h"
#include "hw/ApTimer.h"
#include "params/Parameters.h"
#include "params/SafeFile.h"
#include "support/ProgramFixture.h"

namespace {

// A preamble, an ALL block and two break sections, one header in lower case, with a trailing
// comment, an empty line and no final CRLF. The values read below are: preamble speed 100, ALL
// wait 2, break 1 speed 500, break 2 speed 1000.
const QString kTwoSections =
    "ExptSpeed 100\r\n"
    "AutoLoops 3\r\n"
    "ALL:\r\n"
    "WaitBeforeBreak 2\r\n"
    "Break 1\r\n"
    "ExptSpeed 500 ' slow\r\n"
    "\r\n"
    "break 2\r\n"
    "ExptSpeed 1000";

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    // A marker is returned instead of empty bytes, so a file that cannot be opened never equals an
    // expected empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The ASSERT returns from this helper only; the calling test goes on.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class AutoScriptTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ApTimer::Initialise();
    }
    // Gives each test its own directory, which is removed with the fixture.
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }
};

// A check runs every line in order, so the parameters end with the last assignments. sections
// counts only the break sections, not the ALL block.
TEST_F(AutoScriptTest, ACheckAppliesEverySectionAndLeavesTheLastAssignments) {
    const ScriptCheck check = CheckScript(kTwoSections, false);
    EXPECT_TRUE(check.ok);
    EXPECT_EQ(check.sections, 2);
    EXPECT_EQ(Param.AutoScript, kTwoSections);
    EXPECT_DOUBLE_EQ(Param.ExptSpeed, 1000);
    EXPECT_EQ(Param.AutoLoops, 3);
    EXPECT_FLOAT_EQ(Param.WaitBeforeBreak, 2);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(AutoScriptTest, ACheckWithMessagesSaysNoErrorsAndVisitsEveryLine) {
    QList<int> visited;
    dialogs.Expect("No errors");
    // The callback receives each line's zero-based index as the check reaches it.
    EXPECT_TRUE(CheckScript("BREAK\r\nExptSpeed 10", true, [&](int i) { visited << i; }).ok);
    EXPECT_EQ(visited, QList<int>({0, 1}));
    EXPECT_EQ(dialogs.Last().style, Mb::Information);
}

// Only the first failing line is reported, and failedLine is zero-based: the third line gives 2.
TEST_F(AutoScriptTest, TheFirstBadLineStopsTheCheck) {
    struct Case {
        QString script;
        QString message;
        int failedLine;
    };
    const Case cases[] = {
        {"BREAK\r\nExptSpeed 10\r\nNoSuchKey 3\r\nAlsoBad 4", "NO SUCH PARAMETER", 2},
        {"ExptSpeed -5\r\nBREAK", "outside the permitted range", 0},
        {"BREAK\r\n  lonely  ", "BAD PARAMETER", 1},
        {"BREAK\r\n\x01\x02\xff junk", "NO SUCH PARAMETER", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        dialogs.Expect(c.message);
        const ScriptCheck check = CheckScript(c.script, true);
        EXPECT_FALSE(check.ok);
        EXPECT_EQ(check.failedLine, c.failedLine);
        EXPECT_TRUE(dialogs.AllAnswered());
    }
}

// Lines that would change a run unnoticed: a value that is no number (the
// old value would stay), the counters set before every break (the run would
// never end) and the script replacing itself. Each is refused with its line
// named, and the check changes nothing of the run.
TEST_F(AutoScriptTest, ScriptLinesThatWouldChangeTheRunUnnoticedAreRefused) {
    // %1 is filled with each case's rejected text, so the message quotes the value as written.
    const QString noNumber =
        "Parameter ExptSpeed- the value given (%1) is outside the permitted range\r\nof "
        "0.00001 to 2000 \u00B5m/s";
    struct Case {
        QString line;
        QString title;
        QString text;
    };
    const Case cases[] = {
        {"ExptSpeed 1,5", "", noNumber.arg("1,5")},
        {"ExptSpeed abc", "", noNumber.arg("abc")},
        {"ExptSpeed NaN", "", noNumber.arg("NaN")},
        {"ExptSpeed inf", "", noNumber.arg("inf")},
        {"ExptSpeed 0x10", "", noNumber.arg("0x10")},
        {"ExptSpeed 12abc", "", noNumber.arg("12abc")},
        {"TestingCount 2x", "", "Parameter TestingCount- the value given (2x) is outside the "
                                "permitted range\r\nof 1 to 40 "},
        {"AutoLoopCount 1", "NOT ALLOWED IN A SECTION",
         "The loop count and the loop index cannot be set inside a BREAK or ALL block:\r\n"
         "AutoLoopCount 1"},
        {"autoindex=2 ' again", "NOT ALLOWED IN A SECTION",
         "The loop count and the loop index cannot be set inside a BREAK or ALL block:\r\n"
         "autoindex=2 ' again"},
        {"AutoScript junk", "NOT ALLOWED IN A SCRIPT",
         "A script cannot replace itself:\r\nAutoScript junk"},
    };
    for (const Case& c : cases) {
        for (const QString& block : {QString("BREAK 1"), QString("ALL")}) {
            const QString script = "ExptSpeed 100\r\n" + block + "\r\n" + c.line + "\r\nBREAK 2";
            SCOPED_TRACE(script.toStdString());
            Param.ExptSpeed = 7;
            Param.TestingCount = 3;
            Param.AutoLoopCount = 5;
            Param.AutoIndex = 2;
            // The dialog is matched by its title when the case gives one, otherwise by its whole
            // text.
            dialogs.Expect(c.title.isEmpty() ? c.text : c.title);
            const ScriptCheck check = CheckScript(script, false);
            EXPECT_FALSE(check.ok);
            EXPECT_EQ(check.failedLine, 2);
            EXPECT_TRUE(dialogs.AllAnswered());
            EXPECT_EQ(dialogs.Last().text, c.text);
            EXPECT_EQ(dialogs.Last().style, Mb::Critical);
            if (!c.title.isEmpty()) {
                EXPECT_EQ(dialogs.Last().title, c.title);
            }
            EXPECT_DOUBLE_EQ(Param.ExptSpeed, 100);  // the preamble's, not the refused line's
            EXPECT_EQ(Param.TestingCount, 3);
            EXPECT_EQ(Param.AutoLoopCount, 5);
            EXPECT_EQ(Param.AutoIndex, 2);
            EXPECT_EQ(Param.AutoScript, script);
        }
    }
}

TEST_F(AutoScriptTest, ThePreambleMaySetTheCountersButNotTheScript) {
    EXPECT_TRUE(CheckScript("AutoLoopCount 3\r\nAutoIndex 2\r\nBREAK", false).ok);
    EXPECT_EQ(Param.AutoLoopCount, 3);
    EXPECT_EQ(Param.AutoIndex, 2);
    EXPECT_TRUE(dialogs.shown.empty());

    dialogs.Expect("NOT ALLOWED IN A SCRIPT");
    const ScriptCheck check = CheckScript("AutoScript BREAK\r\nBREAK", false);
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.failedLine, 0);
    EXPECT_EQ(Param.AutoScript, "AutoScript BREAK\r\nBREAK");
}

TEST_F(AutoScriptTest, AScriptWithoutASectionFailsWithTheSectionWord) {
    dialogs.Expect("At least one BREAK section must be defined");
    const ScriptCheck check = CheckScript("ALL\r\nExptSpeed 10", false);
    EXPECT_FALSE(check.ok);
    // failedLine is -1 when no single line is at fault.
    EXPECT_EQ(check.failedLine, -1);
    EXPECT_EQ(dialogs.Last().style, Mb::Exclamation);

    // After SetSectionName the section word follows the program kind, and the lower-case "mavek 1"
    // is still accepted.
    StartAs(ProgramKind::Mavek);
    SetSectionName();
    dialogs.Expect("At least one MAVEK section must be defined");
    EXPECT_FALSE(CheckScript("ALL", false).ok);
    EXPECT_TRUE(CheckScript("mavek 1", false).ok);
}

// FindAndRead(0) applies the preamble, -1 the ALL block and n break n. AppliedLines gathers each
// applied block, header included, in the order of the calls.
TEST_F(AutoScriptTest, FindAndReadAppliesTheBlockAskedFor) {
    Param.AutoScript = kTwoSections;
    EXPECT_TRUE(FindAndRead(0));
    EXPECT_DOUBLE_EQ(Param.ExptSpeed, 100);
    EXPECT_EQ(Param.AutoLoops, 3);
    EXPECT_FLOAT_EQ(Param.WaitBeforeBreak, 0);  // the preamble stops at "ALL"
    EXPECT_TRUE(AutoScripts.AppliedLines.isEmpty());

    EXPECT_TRUE(FindAndRead(-1));
    EXPECT_FLOAT_EQ(Param.WaitBeforeBreak, 2);
    EXPECT_DOUBLE_EQ(Param.ExptSpeed, 100);

    EXPECT_TRUE(FindAndRead(2));
    EXPECT_DOUBLE_EQ(Param.ExptSpeed, 1000);
    EXPECT_TRUE(FindAndRead(1));
    EXPECT_DOUBLE_EQ(Param.ExptSpeed, 500);
    EXPECT_EQ(AutoScripts.AppliedLines,
              "ALL:\r\nWaitBeforeBreak 2\r\n"
              "break 2\r\nExptSpeed 1000\r\n"
              "Break 1\r\nExptSpeed 500 ' slow\r\n\r\n");

    AutoScripts.AppliedLines.clear();
    // A break that does not exist returns false, changes no parameter and adds nothing to
    // AppliedLines.
    EXPECT_FALSE(FindAndRead(3));
    EXPECT_DOUBLE_EQ(Param.ExptSpeed, 500);
    EXPECT_TRUE(AutoScripts.AppliedLines.isEmpty());

    Param.AutoScript = "BREAK\r\nExptSpeed 7";
    EXPECT_TRUE(FindAndRead(-1));  // no "ALL" block: nothing to apply
    EXPECT_TRUE(AutoScripts.AppliedLines.isEmpty());
    EXPECT_TRUE(dialogs.shown.empty());
}

// The header is matched in any case, and a later ALL line ends the block rather than starting
// another.
TEST_F(AutoScriptTest, OnlyTheFirstAllLineStartsTheAllBlock) {
    Param.AutoScript = "all\r\nExptSpeed 11\r\nALL\r\nExptSpeed 22\r\nBREAK";
    EXPECT_TRUE(FindAndRead(-1));
    EXPECT_DOUBLE_EQ(Param.ExptSpeed, 11);
}

TEST_F(AutoScriptTest, CounterBoxesAreWholeNumbersWithinTheRangeOfLoops) {
    struct Case {
        QString loop, index;
        AutoEntry refused;
        int32_t loopValue, indexValue;
    };
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. 0.5 rounds to 0 and is
    // refused, and 1000000 is the highest value either box accepts.
    const Case cases[] = {
        {"2", "3", AutoEntry::None, 2, 3},
        {"2.5", "3.5", AutoEntry::None, 2, 4},  // a half goes to the even neighbour
        {" 100.4 ", "0.6", AutoEntry::None, 100, 1},
        {"abc", "1", AutoEntry::LoopCount, 1, 1},
        {"0.5", "1", AutoEntry::LoopCount, 1, 1},
        {"120", "101", AutoEntry::None, 120, 101},  // a run stopped past loop 100 goes on
        {"1000000", "1000000", AutoEntry::None, 1000000, 1000000},
        {"1000001", "1", AutoEntry::LoopCount, 1, 1},
        {"4", "1000000.6", AutoEntry::Index, 4, 1},
        {"4", "", AutoEntry::Index, 4, 1},
        {"4", "-1", AutoEntry::Index, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.loop + " / " + c.index).toStdString());
        Param.AutoLoopCount = 1;
        Param.AutoIndex = 1;
        // A refused loop count leaves both counters at 1. A refused index still stores the loop
        // count, so the loop count is taken before the index is checked.
        if (c.refused == AutoEntry::LoopCount)
            dialogs.Expect("Bad value for Loop count");
        if (c.refused == AutoEntry::Index)
            dialogs.Expect("Bad value for Loop index");
        // A valid e-mail interval, so only the counter boxes decide each case.
        QString every = "2";
        EXPECT_EQ(ValidateAutoEntries(c.loop, c.index, every), c.refused);
        EXPECT_EQ(Param.AutoLoopCount, c.loopValue);
        EXPECT_EQ(Param.AutoIndex, c.indexValue);
        EXPECT_TRUE(dialogs.AllAnswered());
        if (c.refused != AutoEntry::None) {
            EXPECT_EQ(dialogs.Last().title, "BAD VALUE");
        }
    }
}

TEST_F(AutoScriptTest, TheEmailIntervalGoesThroughTheParameterCheck) {
    QString every = "5";
    EXPECT_EQ(ValidateAutoEntries("1", "1", every), AutoEntry::None);
    EXPECT_EQ(Param.EmailSendEvery, 5);
    every = "500";
    // A refused interval leaves EmailSendEvery at its last good value of 5.
    dialogs.Expect("");
    EXPECT_EQ(ValidateAutoEntries("1", "1", every), AutoEntry::EmailSendEvery);
    EXPECT_EQ(Param.EmailSendEvery, 5);
}

// The load-cell testers' catalogue has no e-mail setting: their window's
// entries pass without it, and their scripts are checked against their own
// catalogue, a setting only the bend testers have being refused.
TEST_F(AutoScriptTest, ALoadCellTestersScriptIsCheckedAgainstItsOwnSettings) {
    // The same ValidateAutoEntries call passes with an interval that is not checked here, and the
    // script check uses the KORTEL catalogue, where LoadGap is unknown.
    StartAs(ProgramKind::Kortel);
    SetSectionName();
    QString every = "5";
    EXPECT_EQ(ValidateAutoEntries("2", "1", every), AutoEntry::None);
    EXPECT_EQ(Param.AutoLoopCount, 2);
    EXPECT_TRUE(dialogs.AllAnswered());

    dialogs.Expect("No errors");
    const ScriptCheck good = CheckScript(
        "ExptType 1\r\nBREAK 1\r\nExptStressRate 10\r\nBREAK 2\r\nExptStressRate 100", true);
    EXPECT_TRUE(good.ok);
    EXPECT_EQ(good.sections, 2);
    EXPECT_FLOAT_EQ(Param.ExptStressRate, 100);

    dialogs.Expect("NO SUCH PARAMETER");
    const ScriptCheck bad = CheckScript("BREAK\r\nExptStressRate 10\r\nLoadGap 20", true);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.failedLine, 2);
    EXPECT_TRUE(dialogs.AllAnswered());
}

// Each empty line between line breaks becomes a single space, and the final CRLF is kept.
TEST_F(AutoScriptTest, EmptyLinesBecomeOneBlank) {
    EXPECT_EQ(WithBlankLines("a\r\n\r\n\r\nb\r\n"), "a\r\n \r\n \r\nb\r\n");
    EXPECT_EQ(WithBlankLines("a\r\nb"), "a\r\nb");
}

TEST_F(AutoScriptTest, ReadingJoinsTheLinesWithCrLf) {
    struct Case {
        QByteArray bytes;
        QString script;
    };
    // Both CRLF and LF lines come back joined by CRLF, and only the final line break is dropped:
    // "a\r\n\r\n" keeps one. Bytes that are not valid UTF-8 are read as Windows-1252.
    const Case cases[] = {
        {"BREAK\r\nExptSpeed 5\r\n", "BREAK\r\nExptSpeed 5"},
        {"BREAK\nExptSpeed 5", "BREAK\r\nExptSpeed 5"},
        {"a\r\n\r\n", "a\r\n"},
        {"", ""},
        {"caf\xe9\r\n", QString::fromUtf8("café")},              // Windows-1252
        {"caf\xc3\xa9\r\n", QString::fromUtf8("café")},          // UTF-8
        {QByteArray("x\0y", 3), QString::fromUtf8("x\uFFFDy")},  // no NUL gets through
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        WriteBytes(Path("s.LDR"), c.bytes);
        QString error;
        const std::optional<QString> script = ReadScriptFile(Path("s.LDR"), error);
        ASSERT_TRUE(script);
        EXPECT_EQ(*script, c.script);
    }
}

TEST_F(AutoScriptTest, AVeryLongLineIsReadWholeAndRefusedByTheCheck) {
    const QByteArray longLine = "BREAK\r\n" + QByteArray(200000, 'X') + " 5";
    WriteBytes(Path("long.LDR"), longLine);
    QString error;
    const std::optional<QString> script = ReadScriptFile(Path("long.LDR"), error);
    ASSERT_TRUE(script);
    EXPECT_EQ(script->size(), longLine.size());
    dialogs.Expect("NO SUCH PARAMETER");
    const ScriptCheck check = CheckScript(*script, false);
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.failedLine, 1);
}

// SaveScriptFile returns an error only on failure, so an empty result means success. The text is
// written in Windows-1252 when every character fits and in UTF-8 otherwise, and reading recognises
// both.
TEST_F(AutoScriptTest, SavingWritesTheTextExactlyAndReadsBackTheSame) {
    const QString script = QString::fromUtf8("BREAK 1\r\nExptSpeed 5 ' café\r\n \r\nBREAK 2");
    ASSERT_FALSE(SaveScriptFile(Path("s.LDR"), script));
    EXPECT_EQ(ReadBytes(Path("s.LDR")),
              QByteArray("BREAK 1\r\nExptSpeed 5 ' caf\xe9\r\n \r\nBREAK 2"));
    QString error;
    EXPECT_EQ(ReadScriptFile(Path("s.LDR"), error), script);

    // A character Windows-1252 lacks is kept, in UTF-8.
    ASSERT_FALSE(SaveScriptFile(Path("u.LDR"), QString::fromUtf8("BREAK ' Ω")));
    EXPECT_EQ(ReadScriptFile(Path("u.LDR"), error), QString::fromUtf8("BREAK ' Ω"));
}

TEST_F(AutoScriptTest, AFailedSaveLeavesTheOldScriptWhole) {
    WriteBytes(Path("s.LDR"), "BREAK\r\nold");
    // Makes the new file's write step fail. The save reports an error, the old file keeps its
    // bytes and no other file is left in the directory.
    SafeFiles.FailFileStep = [](FileStep step) { return step == FileStep::NewWrite; };
    EXPECT_TRUE(SaveScriptFile(Path("s.LDR"), "BREAK\r\nnew"));
    SafeFiles.FailFileStep = {};
    EXPECT_EQ(ReadBytes(Path("s.LDR")), "BREAK\r\nold");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"s.LDR"});

    // A read-only target fails with error number 70 and keeps its old content.
    QFile::setPermissions(Path("s.LDR"), QFile::ReadOwner);
    const std::optional<FileError> error = SaveScriptFile(Path("s.LDR"), "BREAK\r\nnew");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, 70);  // "Permission denied"
    EXPECT_EQ(ReadBytes(Path("s.LDR")), "BREAK\r\nold");
}

// A successful save records both the file name and the saved text, which later decides whether a
// script counts as changed.
TEST_F(AutoScriptTest, SaveAndReadCommandsKeepTheNameAndTheSavedScript) {
    Param.AutoScript = "BREAK\r\nExptSpeed 5";
    dialogs.ExpectInput("SAVE LOADER SCRIPT FILE", Path("a.LDR"));
    EXPECT_TRUE(SaveScript());
    EXPECT_EQ(Param.AutoFileName, Path("a.LDR"));
    EXPECT_EQ(AutoScripts.SavedScript, Param.AutoScript);
    EXPECT_EQ(dialogs.Last().kind, "Save");

    // An empty file name saves nothing and reports it.
    dialogs.ExpectInput("SAVE LOADER SCRIPT FILE", "").Expect("Nothing saved");
    EXPECT_FALSE(SaveScript());

    // Unchanged text: no question; a cancelled dialog changes nothing.
    dialogs.ExpectInput("READ A SCRIPT FILE", "");
    EXPECT_FALSE(ReadScript(Param.AutoScript));
    EXPECT_EQ(Param.AutoScript, "BREAK\r\nExptSpeed 5");

    WriteBytes(Path("b.LDR"), "BREAK 1\r\nExptSpeed 9\r\n");
    // ReadScript compares its argument, the text being edited, with SavedScript. "edited" differs,
    // so the UNSAVED SCRIPT question comes first; answered with button 2, the file is read without
    // saving, and its trailing CRLF is dropped.
    dialogs.Expect("UNSAVED SCRIPT", 2).ExpectInput("READ A SCRIPT FILE", Path("b.LDR"));
    EXPECT_TRUE(ReadScript("edited"));
    EXPECT_EQ(Param.AutoScript, "BREAK 1\r\nExptSpeed 9");
    EXPECT_EQ(Param.AutoFileName, Path("b.LDR"));
    EXPECT_EQ(AutoScripts.SavedScript, Param.AutoScript);
    EXPECT_EQ(dialogs.shown[dialogs.shown.size() - 2].text,
              "The current script has not been saved. Do you want to save it now?");

    // A file that cannot be read keeps the current script and the name of the last file read.
    dialogs.ExpectInput("READ A SCRIPT FILE", Path("missing.LDR"))
        .Expect("ERROR READING SCRIPT FILE");
    EXPECT_FALSE(ReadScript(Param.AutoScript));
    EXPECT_EQ(Param.AutoFileName, Path("b.LDR"));
}

// A disk refusal leaves SavedScript and AutoFileName empty, so the script is not marked as saved.
TEST_F(AutoScriptTest, ASaveRefusedByTheDiskIsToldAndNothingIsMarkedSaved) {
    WriteBytes(Path("ro.LDR"), "old");
    QFile::setPermissions(Path("ro.LDR"), QFile::ReadOwner);
    Param.AutoScript = "BREAK";
    dialogs.ExpectInput("SAVE LOADER SCRIPT FILE", Path("ro.LDR"))
        .Expect("ERROR WRITING SCRIPT FILE");
    EXPECT_FALSE(SaveScript());
    EXPECT_TRUE(AutoScripts.SavedScript.isEmpty());
    EXPECT_TRUE(Param.AutoFileName.isEmpty());
    EXPECT_EQ(ReadBytes(Path("ro.LDR")), "old");
}

// ConfirmCounters asks only when the counters are not at loop 1, break 1. Button 1 keeps the
// counters, button 2 resets them to 1 and 1, and button 3 returns false and leaves them unchanged.
TEST_F(AutoScriptTest, AnInterruptedRunOffersToContinueOrRestart) {
    EXPECT_TRUE(ConfirmCounters());  // at loop 1, break 1 nothing is asked
    struct Case {
        int answer;
        bool go;
        int32_t loop, index;
    };
    const Case cases[] = {{1, true, 2, 3}, {2, true, 1, 1}, {3, false, 2, 3}};
    for (const Case& c : cases) {
        Param.AutoLoopCount = 2;
        Param.AutoIndex = 3;
        dialogs.Expect("INTERRUPTED AUTOMATIC EXPERIMENT", c.answer);
        EXPECT_EQ(ConfirmCounters(), c.go);
        EXPECT_EQ(Param.AutoLoopCount, c.loop);
        EXPECT_EQ(Param.AutoIndex, c.index);
        EXPECT_EQ(dialogs.Last().text,
                  "An Automatic Mode sequence was interrupted. Do you want to continue running "
                  "the script (loop 2, break 3) or restart the script at loop 1, break 1?");
        EXPECT_EQ(dialogs.Last().buttons,
                  QStringList({"&Continue script", "&Restart script", "Cance&l"}));
    }
}

// OfferSaveOnExit asks only when the script is non-empty and differs from SavedScript. Declining
// leaves SavedScript as it was.
TEST_F(AutoScriptTest, OnlyAChangedNonEmptyScriptIsOfferedForSaving) {
    OfferSaveOnExit();  // empty
    Param.AutoScript = AutoScripts.SavedScript = "BREAK";
    OfferSaveOnExit();  // unchanged
    EXPECT_TRUE(dialogs.shown.empty());

    Param.AutoScript = "BREAK\r\nExptSpeed 3";
    dialogs.Expect("SCRIPT CHANGED", Mb::No);
    OfferSaveOnExit();
    EXPECT_EQ(dialogs.Last().text,
              "The script has changed. Do you want to save it to a file?\r\r(The script will "
              "still be available in the Automatic Mode Setup\rwindow even if you do not save "
              "it to file.)");
    EXPECT_EQ(AutoScripts.SavedScript, "BREAK");
}

}  // namespace

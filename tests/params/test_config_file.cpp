// Configuration files against real files: what a written file holds and
// sets again when read back, the line forms, the messages and the ten-error
// stop, files from other programs, junk, and files that fail under us.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "params/ConfigFile.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "params/SafeFile.h"
#include "support/ProgramFixture.h"

namespace {

// Shown once ten errors have been reported; lines after it in the file are not read.
const QString kTooMany =
    "10 errors encountered while reading configuration file.\r\n\r\n"
    "No more parameters will be read from the file";

// Each test starts from the program's defaults (Modulus 72, ModulusA 2.125, Noisy true,
// TestingCount 1) in a fresh temporary folder.
class ConfigFileTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        LoadParameters();
        ASSERT_TRUE(dir.isValid());
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Writes the bytes as a file's whole content and returns its path; a failed open is reported
    // but the test goes on.
    QString Put(const QString& name, const QByteArray& bytes) {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return Path(name);
    }
    QByteArray Bytes(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    // Reads through the dialog, the way the options window does.
    // `then`: the messages that must follow, in order.
    void ReadChosen(const QString& path, const QStringList& then = {}) {
        // An empty path makes ReadConfigFile ask for the file, and the queued answer supplies it.
        dialogs.ExpectInput("OPEN CONFIGURATION FILE", path);
        for (const QString& message : then) dialogs.Expect(message);
        ReadConfigFile(QString());
    }
    // With changedOnly, only parameters that differ from their defaults are written.
    void WriteChosen(const QString& path, bool changedOnly = false, const QStringList& then = {}) {
        dialogs.ExpectInput("OPEN CONFIGURATION FILE FOR WRITING", path);
        for (const QString& message : then) dialogs.Expect(message);
        WriteConfigFile(changedOnly);
    }
    QTemporaryDir dir;
};

TEST_F(ConfigFileTest, AWrittenFileReadBackSetsTheSameValues) {
    Param.Modulus = 80.5;
    Param.ModulusA = -1.25;
    Param.Noisy = false;
    Param.ExptStressRate = 0.125f;
    Param.TestingCount = 7;
    Param.SpecimenCount = 123456;
    Param.EmailTo = "a@b.org, c@d.org";
    Param.EmailFrom = "";
    Param.AutoEmail = "  padded@x.org  ";
    Param.EmailSMTPServer = "smtp.example.org";
    Param.EmailPassword = "secret-word";
    Param.BreakSound = "Jörg chime.wav";
    // The copy is compared field by field after the defaults are loaded again.
    const Parameters written = Param;

    WriteChosen(Path("setup.ini"), false, {"WRITE CONFIGURATION FILE"});
    const QString counted = dialogs.Last().text;
    const QByteArray bytes = Bytes(Path("setup.ini"));
    EXPECT_TRUE(bytes.startsWith("' configuration parameters\r\n"));
    EXPECT_FALSE(bytes.contains("secret-word"));
    EXPECT_FALSE(bytes.contains("EmailPassword"));
    EXPECT_FALSE(bytes.contains("DataFileName"));  // never written
    EXPECT_TRUE(bytes.contains("\r\nEmailTo \"a@b.org, c@d.org\"\r\n"));
    // An empty text is written as a quoted blank, so the line still has a value.
    EXPECT_TRUE(bytes.contains("\r\nEmailFrom \" \"\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nAutoEmail padded@x.org\r\n"));
    // The ö is written as its single Windows-1252 byte, because the character is in that code
    // page.
    EXPECT_TRUE(bytes.contains("\r\nBreakSound \"J\xf6rg chime.wav\"\r\n"));  // Windows-1252
    EXPECT_TRUE(bytes.contains("\r\nNoisy False\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nModulus 80.5\r\n"));
    // Every line ends in CR LF; no bare LF occurs.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    // The heading line is not counted, so this is the number of parameters written.
    const int lines = int(bytes.count("\r\n")) - 1;
    EXPECT_EQ(counted, QString::number(lines) + " parameters written to configuration file");

    // Loading the defaults again puts Modulus back to 72, so the values checked below can only
    // have come from the file.
    StartAs(ProgramKind::BivaneDirect);
    LoadParameters();
    ASSERT_EQ(Param.Modulus, 72);
    ReadChosen(Path("setup.ini"), {"SUCCESS"});
    // The summary counts one parameter per line written.
    EXPECT_TRUE(dialogs.Last().text.startsWith(QString::number(lines) +
                                               " parameters have been successfully set."));
    EXPECT_EQ(Param.Modulus, written.Modulus);
    EXPECT_EQ(Param.ModulusA, written.ModulusA);
    EXPECT_EQ(Param.Noisy, written.Noisy);
    EXPECT_EQ(Param.ExptStressRate, written.ExptStressRate);
    EXPECT_EQ(Param.TestingCount, written.TestingCount);
    EXPECT_EQ(Param.SpecimenCount, written.SpecimenCount);
    EXPECT_EQ(Param.EmailTo, written.EmailTo);
    EXPECT_EQ(Param.EmailSMTPServer, written.EmailSMTPServer);
    EXPECT_EQ(Param.BreakSound, written.BreakSound);
    EXPECT_EQ(Param.AutoEmail, "padded@x.org");  // texts are written trimmed
    EXPECT_EQ(Param.EmailFrom, " ");             // an empty text comes back as a blank
    EXPECT_EQ(Param.EmailPassword, "");          // secrets are never in the file
}

// Characters that Windows-1252 cannot hold make the value go out in UTF-8, and the reader takes
// the bytes back as UTF-8.
TEST_F(ConfigFileTest, AValueTheCodePageLacksIsWrittenInUtf8AndReadBackWhole) {
    Param.EmailTo = "ops \u043f\u0440\u0438\u043c\u0435\u0440@x.org";
    WriteChosen(Path("utf8.cfg"), false, {"WRITE CONFIGURATION FILE"});
    EXPECT_TRUE(Bytes(Path("utf8.cfg")).contains(Param.EmailTo.toUtf8()));
    const QString expected = Param.EmailTo;
    Param.EmailTo.clear();
    ReadConfigFile(Path("utf8.cfg"));
    EXPECT_EQ(Param.EmailTo, expected);
}

TEST_F(ConfigFileTest, WritingOnlyTheChangedParameters) {
    // With nothing changed, only the heading is written and no count is shown.
    WriteChosen(Path("none.ini"), true);  // all at default: no count message
    EXPECT_EQ(Bytes(Path("none.ini")), "' configuration parameters\r\n");

    Param.Modulus = 75;
    Param.EmailTo = "x@y.z";
    // The second write leaves only the two changed lines; values without blanks go unquoted.
    WriteChosen(Path("none.ini"), true, {"WRITE CONFIGURATION FILE"});  // replaces the file
    EXPECT_EQ(dialogs.Last().text, "2 parameters written to configuration file");
    EXPECT_EQ(Bytes(Path("none.ini")),
              "' configuration parameters\r\nModulus 75\r\nEmailTo x@y.z\r\n");
}

// Names match in any case and are separated from their values by blanks or "=". For numbers, words
// after the value are ignored. ";" and "'" start a comment outside quotes. A quoted value may hold
// "=" and blanks, and an unclosed quote runs to the end of the line. The line comes back trimmed
// and without its comment.
TEST_F(ConfigFileTest, LineFormsAndComments) {
    struct Case {
        QString line;
        QString key;  // the parameter the line must set, read back as text
        QString value;
        QString left;  // the line as returned
    };
    const Case cases[] = {
        {"Modulus 73", "Modulus", "73", "Modulus 73"},
        {"Modulus=74", "Modulus", "74", "Modulus=74"},
        {"  modulus = 75  ", "Modulus", "75", "modulus = 75"},
        {"MODULUS 76 and words after", "Modulus", "76", "MODULUS 76 and words after"},
        {"Modulus 77 ; the glass ' really", "Modulus", "77", "Modulus 77"},
        {"Modulus 78 ' old-style comment", "Modulus", "78", "Modulus 78"},
        {"EmailTo \"a@b.org c@d.org\" ; two people", "EmailTo", "a@b.org c@d.org",
         "EmailTo \"a@b.org c@d.org\""},
        {"EmailTo \"x=y z\" trailing", "EmailTo", "x=y z", "EmailTo \"x=y z\" trailing"},
        {"EmailTo=\"unclosed quote", "EmailTo", "unclosed quote", "EmailTo=\"unclosed quote"},
        {"EmailTo \"it's\"", "EmailTo", "it", "EmailTo \"it"},  // no escape for "'"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        QString line = c.line;
        // Reset so that each line must add exactly one to the count of parameters set.
        ParameterState.counter = 0;
        EXPECT_TRUE(ParseConfigLine(line, false));
        EXPECT_EQ(line, c.left);
        EXPECT_EQ(ParameterState.counter, 1);
        const QString actual = c.key == "Modulus" ? QString::number(Param.Modulus) : Param.EmailTo;
        EXPECT_EQ(actual, c.value);
    }
    for (const char* empty : {"", "   ", "; only a comment", "' another", "  ;x 1"}) {
        QString line = empty;
        // Blank and comment-only lines are accepted and come back empty.
        EXPECT_TRUE(ParseConfigLine(line, true));
        EXPECT_EQ(line, "");
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

// Three failures, each with its own message: a name with no value, an unknown name, and a value
// out of range.
TEST_F(ConfigFileTest, EachBadLineSaysWhyAndLeavesTheParameter) {
    QString line = "Modulus";
    dialogs.Expect("BAD PARAMETER");
    EXPECT_FALSE(ParseConfigLine(line, false));
    EXPECT_EQ(dialogs.Last().text,
              "Bad parameter string:\r\nModulus\r\n\r\nEach line in the configuration file "
              "should consist of a parameter name\r\nfollowed by a value.");
    EXPECT_EQ(dialogs.Last().style, Mb::Critical);

    line = "Modulous 72 ; typo";
    dialogs.Expect("NO SUCH PARAMETER");
    EXPECT_FALSE(ParseConfigLine(line, false));
    EXPECT_EQ(dialogs.Last().text, "Unknown parameter name:\r\nModulous 72");

    line = "Modulus 500";
    dialogs.Expect("outside the permitted range");
    EXPECT_FALSE(ParseConfigLine(line, false));
    EXPECT_EQ(dialogs.Last().text,
              "Parameter Modulus- the value given (500) is outside the permitted range\r\n"
              "of 10 to 200 GPa");
    // The rejected value leaves the default in place.
    EXPECT_EQ(Param.Modulus, 72);

    // Too many digits for any number is out of range too, not a word.
    line = "Modulus " + QString(400, u'9');
    dialogs.Expect("outside the permitted range");
    // 400 nines are taken as a number too large, not as text.
    EXPECT_FALSE(ParseConfigLine(line, false));
    EXPECT_EQ(Param.Modulus, 72);

    // A value of the wrong type leaves the parameter and still counts as set.
    for (const char* wrong : {"Modulus stiff", "Noisy perhaps", "TestingCount 2x"}) {
        line = wrong;
        // These return true with no message, yet none of the three parameters changes.
        EXPECT_TRUE(ParseConfigLine(line, false));
    }
    EXPECT_EQ(Param.Modulus, 72);
    EXPECT_TRUE(Param.Noisy);
    EXPECT_EQ(Param.TestingCount, 1);
}

// The file holds one good line, eleven unknown names and then another good line. Ten messages
// appear, then the stop message, and the summary counts only the line before the errors.
TEST_F(ConfigFileTest, ElevenBadLinesGiveTenMessagesThenTooManyErrors) {
    QByteArray text = "Modulus 80\r\n";
    for (int i = 1; i <= 11; ++i) text += "NoSuchKey" + QByteArray::number(i) + " 1\r\n";
    text += "ModulusA 1.5\r\n";
    QStringList messages;
    for (int i = 1; i <= 10; ++i) messages << "NoSuchKey" + QString::number(i);
    ReadChosen(Put("bad.ini", text), messages << "TOO MANY ERRORS"
                                              << "SUCCESS");
    // Index 11 follows the open dialog at 0 and the messages at 1 to 10.
    EXPECT_EQ(dialogs.shown[11].text, kTooMany);  // after the dialog and ten messages
    EXPECT_EQ(dialogs.Last().text,
              "1 parameters have been successfully set. They are:\r\n"
              "\r\nModulus 80 ");
    EXPECT_EQ(Param.Modulus, 80);      // set before the stop: kept
    // ModulusA keeps its default 2.125 because its line comes after the stop.
    EXPECT_EQ(Param.ModulusA, 2.125);  // after the stop: never read
}

TEST_F(ConfigFileTest, TheSummaryShowsTheValuesAsSet) {
    // The summary uses each name as written in the file and each value as set: "80.50" shows as
    // 80.5, and 0 for a switch shows as False.
    ReadChosen(Put("ok.cfg", "' mine\r\n\r\nmodulus=80.50\r\nnoisy 0\r\n; end\r\n"), {"SUCCESS"});
    EXPECT_EQ(dialogs.Last().text,
              "2 parameters have been successfully set. They are:\r\n"
              "\r\nmodulus 80.5 \r\nnoisy False ");
    EXPECT_EQ(dialogs.Last().style, Mb::Information);

    // Only comments and blanks: nothing set, nothing said. A named file (a
    // script's) never gets the summary.
    ReadChosen(Put("empty.cfg", "' nothing\r\n   \r\n;\r\n"));
    // A path given directly skips both the dialog and the summary.
    ReadConfigFile(Put("named.cfg", "Modulus 90\r\n"));
    EXPECT_EQ(Param.Modulus, 90);
    // The dialogs for ok.cfg and empty.cfg, plus the summary for ok.cfg.
    EXPECT_EQ(dialogs.shown.size(), 3u);  // the two dialogs and the first summary
}

TEST_F(ConfigFileTest, FilesFromOtherProgramsAndOtherSystems) {
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // All four must give the same two values: UTF-8 with a byte-order mark, Windows-1252, CR-only
    // line ends, and a last line with no end.
    const Case cases[] = {
        {"UTF-8 with a byte-order mark and LF",
         "\xEF\xBB\xBFModulus 81\nEmailTo \"J\xC3\xB6rg M\xC3\xBCller <j@x.de>\"\n"},
        {"Windows-1252 with CR LF", "Modulus 81\r\nEmailTo \"J\xF6rg M\xFCller <j@x.de>\"\r\n"},
        {"old Mac CR only", "Modulus 81\rEmailTo \"J\xF6rg M\xFCller <j@x.de>\"\r"},
        {"no line end at the end", "Modulus 81\r\nEmailTo \"J\xC3\xB6rg M\xC3\xBCller <j@x.de>\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Param.Modulus = 72;
        Param.EmailTo.clear();
        ReadConfigFile(Put("other.ini", c.bytes));
        EXPECT_EQ(Param.Modulus, 81);
        EXPECT_EQ(Param.EmailTo, QString::fromUtf8("J\xC3\xB6rg M\xC3\xBCller <j@x.de>"));
    }
    // No file form raises a message.
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ConfigFileTest, JunkAndVeryLongLinesOnlyCostErrors) {
    // A binary file chosen by mistake: one endless line of every byte, then
    // a short line of control bytes, then one good line.
    QByteArray junk;
    for (int i = 0; i < 200000; ++i) {
        const char c = char((i * 7919) % 256);
        // CR and LF become NUL, so all 200000 bytes stay on one line.
        junk += (c == '\r' || c == '\n') ? '\0' : c;
    }
    junk += "\n\x01\x02 \x7f\xff\n";
    junk += "Modulus 82\n";
    // A valid key whose value runs past any sane length is junk as well; a
    // long but sane one is taken.
    junk += "EmailTo " + QByteArray(100000, 'x') + "\n";
    const QByteArray longAddress = QByteArray(5000, 'y') + "@x.org";
    junk += "AutoEmail " + longAddress + "\n";
    // Three messages, one for each bad line in file order: the junk line, the control-byte line
    // and the overlong EmailTo.
    dialogs.Expect("BAD PARAMETER").Expect("NO SUCH PARAMETER").Expect("BAD PARAMETER");
    ReadConfigFile(Put("junk.bin", junk));
    // Only the start of a long line is quoted, with "..." after it.
    EXPECT_LE(dialogs.shown[0].text.size(), 400);  // the message shows only the start
    EXPECT_TRUE(dialogs.shown[0].text.contains("..."));
    EXPECT_EQ(Param.Modulus, 82);
    EXPECT_EQ(Param.EmailTo, "");
    // The 5000-character address is kept whole, while the 100000-character value leaves EmailTo
    // empty.
    EXPECT_EQ(Param.AutoEmail, QString::fromLatin1(longAddress));
}

TEST_F(ConfigFileTest, AFileThatVanishesOrCannotBeReadSaysSoAndSetsNothing) {
    const QString path = Put("gone.ini", "Modulus 83\r\n");
    // The path is chosen in the dialog but no longer exists when the file is opened.
    ASSERT_TRUE(QFile::remove(path));  // chosen in the dialog, gone before it is opened
    ReadChosen(path, {"ERROR READING CONFIGURATION FILE"});
    EXPECT_TRUE(
        dialogs.Last().text.startsWith("The configuration file could not be read:\r\n" + path));
    // Modulus stays at its default 72.
    EXPECT_EQ(Param.Modulus, 72);

    // A folder cannot be read as a file, whether it fails on opening or on reading.
    dialogs.Expect("ERROR READING CONFIGURATION FILE");
    // A folder given as the path fails in the same way and also changes nothing.
    ReadConfigFile(dir.path());
    EXPECT_EQ(Param.Modulus, 72);
}

TEST_F(ConfigFileTest, AFailedWriteLeavesTheOldFileWhole) {
    const QString path = Put("keep.ini", "Modulus 84\r\n");
    Param.Modulus = 90;
    // The hook makes the step that writes the new content fail; it is cleared at once so later
    // writes in this test work.
    SafeFiles.FailFileStep = [](FileStep step) { return step == FileStep::NewWrite; };
    WriteChosen(path, false, {"ERROR WRITING CONFIGURATION FILE"});
    SafeFiles.FailFileStep = nullptr;
    EXPECT_EQ(dialogs.Last().text, "The configuration file could not be written:\r\n" + path +
                                       "\r\n\r\nError 57, Device I/O error");
    // The old bytes are untouched and no other file is left in the folder.
    EXPECT_EQ(Bytes(path), "Modulus 84\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // With a folder that does not exist, the write fails and no file appears.
    WriteChosen(Path("no such folder/new.ini"), false, {"ERROR WRITING CONFIGURATION FILE"});
    EXPECT_FALSE(QFile::exists(Path("no such folder/new.ini")));
}

// The folders the dialogs start in: Documents with nothing remembered, a folder given by the
// caller, then the folder of the last file written or read. Reading and writing remember their own
// last file names.
TEST_F(ConfigFileTest, DialogsStartInTheFolderLastUsed) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty answer cancels the read and remembers nothing, so the next call still falls back.
    dialogs.ExpectInput("OPEN CONFIGURATION FILE", "");  // Cancel: nothing happens
    ReadConfigFile(QString());
    EXPECT_EQ(dialogs.folders.last(), documents);
    dialogs.ExpectInput("OPEN CONFIGURATION FILE", "");
    ReadConfigFile(QString(), "/data/folder");
    EXPECT_EQ(dialogs.folders.last(), "/data/folder");

    QDir(dir.path()).mkdir("w");
    // After a write, reading starts in the folder written to, ahead of the folder the caller
    // passes.
    WriteChosen(Path("w/first.ini"), true);
    dialogs.ExpectInput("OPEN CONFIGURATION FILE", "");  // reading starts where writing was
    ReadConfigFile(QString(), "/data/folder");
    EXPECT_EQ(dialogs.folders.last(), Path("w"));

    ReadChosen(Put("r.ini", ""));
    dialogs.ExpectInput("OPEN CONFIGURATION FILE", "");
    ReadConfigFile(QString());
    // After a read, the open dialog starts in that file's folder and offers its name.
    EXPECT_EQ(dialogs.folders.last(), dir.path());
    EXPECT_EQ(dialogs.Last().text, "r.ini");
    WriteChosen("", false);  // Cancel
    // The write dialog still starts in its own folder, with its own last file name.
    EXPECT_EQ(dialogs.folders.last(), Path("w"));
    EXPECT_EQ(dialogs.Last().text, "first.ini");
}

}  // namespace

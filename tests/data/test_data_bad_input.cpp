// Files that are not data files, or are damaged: the reader's messages, no
// crash, and the file is never written unless the person asked for it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <random>
#include <stdexcept>

#include "seams/Services.h"
#include "data/DataFile.h"
#include "data/DataFixture.h"
#include "data/DataGlobals.h"
#include "data/Datasheet.h"
#include "params/SafeFile.h"
#include "params/Parameters.h"

namespace {

// A person who answers every question the same way and never saves.
class SteadyPerson : public ScriptedDialogs {
public:
    explicit SteadyPerson(bool yes) : yes_(yes) {}
    int MsgBox(const QString& text, int style, const QString& title) override {
        Note(title.isEmpty() ? text : title);
        return (style & Mb::ButtonsMask) == Mb::YesNo ? (yes_ ? Mb::Yes : Mb::No) : Mb::Ok;
    }
    int MyMsgBox(const MyMsgBoxRequest& request) override {
        Note(request.title);
        return yes_ ? 1 : 2;  // "&Import" or "&Stop reading file"
    }
    QString SaveFileName(const FileDialogRequest& request) override {
        Note(request.title);
        return savePath;
    }
    QStringList titles;
    QString savePath;

private:
    void Note(const QString& what) {
        titles << what;
        // A loop of dialogs would never end on its own.
        if (titles.size() > 50)
            throw std::runtime_error("dialog loop");
    }
    bool yes_;
};

class BadInputTest : public DataFixture {
protected:
    // Opens the file with a person answering `yes` or no throughout; returns
    // the dialogs shown, and checks that the file is unchanged.
    QStringList Open(const QString& name, bool yes) {
        const QByteArray before = ReadFile(name);
        SteadyPerson person(yes);
        person.savePath = Path("saved-" + name);
        Svc().dialogs = &person;
        bool crashed = false;
        try {
            file2grd(Path(name));
        } catch (...) {
            crashed = true;
        }
        Svc().dialogs = &dialogs;
        EXPECT_FALSE(crashed);
        // Only an unfinished last line is moved out (beside the file).
        EXPECT_EQ(ReadFile(name), WithoutUnfinishedLine(before)) << name.toStdString();
        const QByteArray kept = WithoutUnfinishedLine(before);
        if (kept != before) {
            EXPECT_TRUE(ReadFile(name + ".unfinished").endsWith(before.mid(kept.size()) + "\r\n"));
        }
        const QStringList known = {"DATA FILE FORMAT ERROR", "DATA HEADER MISMATCH",
                                   "CORRUPTED DATA?",        "SAVE DATA",
                                   "SAVE DATASHEET AS",      "UNFINISHED LINE SET ASIDE"};
        for (const QString& title : person.titles)
            EXPECT_TRUE(known.contains(title) || title.contains("Mu translated"))
                << title.toStdString();
        return person.titles;
    }

    // The bytes up to the last line end, when after it stands more than blanks.
    static QByteArray WithoutUnfinishedLine(const QByteArray& bytes) {
        if (bytes.isEmpty() || bytes.endsWith('\n') || bytes.endsWith('\r'))
            return bytes;
        const qsizetype start = std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r')) + 1;
        const QByteArray tail = bytes.mid(start);
        if (tail.count(' ') + tail.count('\t') == tail.size())
            return bytes;
        return bytes.left(start);
    }

    static QByteArray RandomBytes(int count, unsigned seed, bool text) {
        std::mt19937 random(seed);
        QByteArray bytes(count, 0);
        for (char& b : bytes) {
            b = char(random() & 0xFF);
            if (text && (random() % 40 == 0))
                b = '\n';
        }
        return bytes;
    }
};

TEST_F(BadInputTest, RandomBytesAndBinaryFiles) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const QString name = QString("random%1.dat").arg(seed);
        WriteFile(name, RandomBytes(200000, seed, seed % 2 == 0));
        for (bool yes : {false, true}) {
            Open(name, yes);
            // Whatever was accepted is shown as a consistent datasheet.
            EXPECT_EQ(Data.grdResults.Cols(), Data.NumCols);
        }
    }
    // A program file: NUL bytes, no line ends for long stretches.
    QFile self(QStringLiteral("/proc/self/exe"));
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    WriteFile("binary.dat", self.read(3 << 20));
    const QStringList titles = Open("binary.dat", false);
    EXPECT_TRUE(titles.contains("DATA HEADER MISMATCH") || titles.contains("CORRUPTED DATA?") ||
                titles.contains("DATA FILE FORMAT ERROR"))
        << titles.join(", ").toStdString();
}

TEST_F(BadInputTest, DamagedLines) {
    QByteArray longLines = HeaderLine();
    for (int i = 0; i < 30; ++i) {
        QByteArray line;
        for (int f = 1; f <= 25; ++f) line += QByteArray::number(f) + (f < 25 ? "," : "\r\n");
        longLines += line;
    }
    WriteFile("long.dat", longLines);
    EXPECT_EQ(Open("long.dat", false), QStringList({"CORRUPTED DATA?"}));
    EXPECT_EQ(DataRowCount(), 30);
    EXPECT_EQ(Data.grdResults.TextMatrix(2, 15), "15");

    QByteArray open = DataLine(1, "note");
    open.replace(",125 250", ",\"125, 250");
    WriteFile("quote.dat", HeaderLine() + open + DataLine(2));
    EXPECT_EQ(Open("quote.dat", false), QStringList());
    EXPECT_EQ(Data.grdResults.TextMatrix(2, Data.ParamCol),
              "125, 250 0 90 72 2.125 100 24/05/17 13:44:58");
    EXPECT_EQ(Data.grdResults.TextMatrix(3, 1), "2");

    // Nothing but a header of another program and no data.
    WriteFile("other.dat", "Time,Voltage,Current,Temperature,Pressure,Flow,Speed,Torque\r\n");
    EXPECT_EQ(Open("other.dat", true), QStringList({"DATA HEADER MISMATCH"}));

    // Lines ended by a lone CR or a lone LF are lines too.
    WriteFile("ends.dat",
              HeaderLine().replace("\r\n", "\r") + DataLine(1).replace("\r\n", "\n") + DataLine(2));
    EXPECT_EQ(Open("ends.dat", false), QStringList());
    EXPECT_EQ(DataRowCount(), 2);
}

TEST_F(BadInputTest, AFileThatVanishesWhileBeingOpened) {
    WriteFile("keep.dat", DataFileBytes(1));
    ASSERT_TRUE(file2grd(Path("keep.dat")));
    // The empty file is given its header, then disappears before it is read
    // again.
    WriteFile("gone.dat", QByteArray());
    SafeFiles.FailFileStep = [this](FileStep step) {
        if (step == FileStep::AppendClose)
            QFile::remove(Path("gone.dat"));
        return false;
    };
    dialogs.Expect("encountered in module DataHandling.file2grd");
    EXPECT_FALSE(file2grd(Path("gone.dat")));
    SafeFiles.FailFileStep = nullptr;
    EXPECT_EQ(dialogs.Last().text,
              "Error 53, File not found\rencountered in module DataHandling.file2grd");
    EXPECT_EQ(Param.DataFileName, Path("keep.dat"));
    EXPECT_EQ(DataRowCount(), 1);
    EXPECT_FALSE(QFile::exists(Path("gone.dat")));
}

}  // namespace

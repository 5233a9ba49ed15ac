// Data files as a crash, another program or a long run leaves them: an
// unfinished last line, mixed encodings, very long or multi-line cells,
// leftovers of interrupted rewrites; and the writes that must not destroy
// a data file (save-as over a partly read file, an export over it).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "data/DataFile.h"
#include "data/DataFixture.h"
#include "data/DataGlobals.h"
#include "data/DataLine.h"
#include "data/Datasheet.h"
#include "data/Export.h"
#include "data/GridCommands.h"
#include "params/SafeFile.h"
#include "params/TextCodec.h"
#include "params/Parameters.h"

namespace {

// Adds a sorted folder listing, the comments of all data rows, and builders for bytes in UTF-8 or
// Windows-1252.
class DataFileDamageTest : public DataFixture {
protected:
    QStringList Entries() const {
        // Sorted after listing, so comparisons do not depend on the directory's order.
        QStringList entries = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        entries.sort();
        return entries;
    }
    // The comment column of every data row.
    QStringList Comments() const {
        QStringList comments;
        for (int r = 2; r < Data.grdResults.Rows(); ++r)
            comments << Data.grdResults.TextMatrix(r, Data.CommentCol);
        return comments;
    }
    // Keeps the literal's bytes as the source file encodes them.
    static QByteArray Utf8(const char* text) { return QByteArray(text); }
    // Decodes the literal as UTF-8 and re-encodes it, so one literal gives both encodings.
    static QByteArray Cp1252(const char* text) { return ToWindows1252(QString::fromUtf8(text)); }
    // The program's header line in UTF-8, as another program would write it.
    static QByteArray Utf8HeaderLine() { return QString::fromLatin1(HeaderLine()).toUtf8(); }
};

// A last line without a line end is moved into name.unfinished with CR LF added. It is reported
// once and never becomes a row. Its specimen number, if it has one, is still counted for the next
// number, including after reopening.
TEST_F(DataFileDamageTest, AnUnfinishedLastLineIsSetAsideAndNeverARow) {
    // Fourteen fields is the shape of a complete old-format line, so the field count alone cannot
    // show that the line was cut.
    const QByteArray fourteen =
        "3,1,2,1234.5,4.123,5200.1,100,12.5,60.2,12.34,24/05/17,13:45:10,c,p";
    const QString keepsNumber =
        QStringLiteral("\rIts specimen number will not be given to another specimen.");
    struct Case {
        const char* what;
        QByteArray tail;
        QString named;     // how the message names the row set aside
        int nextSpecimen;  // never one seen in the file or the line set aside
    } cases[] = {
        // Cut after the fourteenth field: it would pass for an old-format line.
        {"fourteen fields", fourteen,
         "The row of specimen 3 set aside:\r\"" + QString::fromLatin1(fourteen) + "\"" +
             keepsNumber,
         4},
        {"three fields", "3,1,2", "The row of specimen 3 set aside:\r\"3,1,2\"" + keepsNumber, 4},
        // Saved by an editor that adds no final line end: its N is still taken.
        {"a whole row without its line end", DataLine(7).chopped(2),
         "The row of specimen 7 set aside:\r\"" +
             QString::fromLatin1(DataLine(7).chopped(2)) + "\"" + keepsNumber,
         8},
        {"zeros of a power cut", QByteArray(700, '\0'),
         "The row set aside:\r(no text, 700 characters)", 3},
        {"a quoted cell left open", "3,1,2,\"half a comm",
         "The row of specimen 3 set aside:\r\"3,1,2,\"half a comm\"" + keepsNumber, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("data.dat", DataFileBytes(2) + c.tail);
        // Removing the leftover from the previous case means only this case's tail is expected in
        // it.
        QFile::remove(Path("data.dat.unfinished"));
        dialogs.Expect("UNFINISHED LINE SET ASIDE");
        ASSERT_TRUE(file2grd(Path("data.dat")));
        EXPECT_EQ(dialogs.Last().text, "The last line of the data file\r\"" + Path("data.dat") +
                                           "\"\rhas no line end: it was still being written "
                                           "when the program stopped,\rso it is not a result. It "
                                           "has been moved out of the data file into\r\"" +
                                           Path("data.dat.unfinished") + "\"\r\r" + c.named);
        EXPECT_EQ(DataRowCount(), 2);
        EXPECT_EQ(Param.SpecimenCount, c.nextSpecimen);
        EXPECT_EQ(ReadFile("data.dat"), DataFileBytes(2));
        EXPECT_EQ(ReadFile("data.dat.unfinished"), c.tail + "\r\n");
        // Told once: the file is whole again. The number stays taken when
        // the file is opened again (as at the next start).
        Param.SpecimenCount = 1;
        // The first read is not repeated (the file is whole now), yet the count comes back, so the
        // set-aside numbers are found again on reopening.
        ASSERT_TRUE(file2grd(Path("data.dat")));
        EXPECT_EQ(Param.SpecimenCount, c.nextSpecimen);
        // The next result follows the last complete line.
        AddRow(QString::fromLatin1(DataLine(3)).trimmed().split(','));
        ASSERT_TRUE(AppendResultRow());
        EXPECT_EQ(ReadFile("data.dat"), DataFileBytes(3));
    }
    // A second unfinished line joins the first one aside; the numbers of
    // both stay taken.
    WriteFile("data.dat", DataFileBytes(1) + "2,1");
    dialogs.Expect("UNFINISHED LINE SET ASIDE");
    ASSERT_TRUE(file2grd(Path("data.dat")));
    // The new line is appended after the earlier one. The count of 4 can only come from specimen 3
    // in that earlier line, since data.dat holds at most specimen 2.
    EXPECT_EQ(ReadFile("data.dat.unfinished"), QByteArray("3,1,2,\"half a comm\r\n2,1\r\n"));
    EXPECT_TRUE(dialogs.Last().text.endsWith("The row of specimen 2 set aside:\r\"2,1\"" +
                                             keepsNumber));
    EXPECT_EQ(Param.SpecimenCount, 4);
    // Trailing blanks without a line end are no result either way: left alone.
    WriteFile("blank.dat", DataFileBytes(1) + "   ");
    ASSERT_TRUE(file2grd(Path("blank.dat")));
    EXPECT_FALSE(QFile::exists(Path("blank.dat.unfinished")));
    EXPECT_EQ(Param.SpecimenCount, 2);
}

// Each line is decoded on its own, so a Windows-1252 line inside a UTF-8 file reads correctly. A
// rewrite writes every line in the file's encoding, and an append uses the encoding of the file it
// extends.
TEST_F(DataFileDamageTest, EachLineIsReadInItsOwnEncodingAndTheFileKeepsItsOwn) {
    // A UTF-8 file with one Windows-1252 row appended by an older version.
    WriteFile("mixed.dat", Utf8HeaderLine() + DataLine(1, Utf8("café µm")) +
                               DataLine(2, Cp1252("café µm")) + DataLine(3, Utf8("naïve")));
    ASSERT_TRUE(file2grd(Path("mixed.dat")));
    // The three comments read the same whichever bytes their line used.
    EXPECT_EQ(Comments(), QStringList({"café µm", "café µm", "naïve"}));
    // Written back in UTF-8 throughout.
    Data.grdResults.SetTextMatrix(4, Data.CommentCol, "σ ok");
    ASSERT_TRUE(RewriteDataFile());
    EXPECT_EQ(ReadFile("mixed.dat"), Utf8HeaderLine() + DataLine(1, Utf8("café µm")) +
                                         DataLine(2, Utf8("café µm")) + DataLine(3, Utf8("σ ok")));

    // Appending keeps each file's encoding.
    struct Case {
        QByteArray header;
        QByteArray appended;
    } cases[] = {
        {Utf8HeaderLine(), Utf8("°C, café")},
        {HeaderLine(), Cp1252("°C, café")},
    };
    for (const Case& c : cases) {
        WriteFile("append.dat", c.header + DataLine(1));
        ASSERT_TRUE(file2grd(Path("append.dat")));
        AddRow(QString::fromLatin1(DataLine(2)).trimmed().split(','));
        Data.grdResults.SetTextMatrix(3, Data.CommentCol, QString::fromUtf8("°C, café"));
        ASSERT_TRUE(AppendResultRow());
        EXPECT_EQ(ReadFile("append.dat"),
                  c.header + DataLine(1) + DataLine(2, "\"" + c.appended + "\""));
        ASSERT_TRUE(file2grd(Path("append.dat")));
        // The first comment is empty (the DataLine default). The second reads back the same from
        // either encoding.
        EXPECT_EQ(Comments(), QStringList({"", QString::fromUtf8("°C, café")}));
    }
}

// An edited comment that Windows-1252 cannot hold is refused before anything is written. The
// message names σ only once although it occurs twice, the grid keeps the old comment and no backup
// appears.
TEST_F(DataFileDamageTest, ACommentTheFileCanNotHoldIsRefused) {
    WriteFile("cp.dat", DataFileBytes(1));
    ASSERT_TRUE(file2grd(Path("cp.dat")));
    dialogs.Expect("CHARACTER NOT ALLOWED");
    EXPECT_FALSE(EndCommentEdit(2, QString::fromUtf8("σ = 5 GPa, σ again, and 😀")));
    EXPECT_EQ(dialogs.Last().text,
              QString::fromUtf8("The data file is written in the Windows-1252 character set, "
                                "which can not hold\rthese characters of the comment: σ😀\r"
                                "Please write the comment without them."));
    EXPECT_EQ(Comments(), QStringList({""}));
    EXPECT_EQ(ReadFile("cp.dat"), DataFileBytes(1));
    EXPECT_FALSE(QFile::exists(Path("cp.BAK")));
    // What the code page holds goes through.
    ASSERT_TRUE(EndCommentEdit(2, QString::fromUtf8("µ € é")));
    // µ, € and é exist in Windows-1252, so the edit is saved in that encoding.
    EXPECT_EQ(ReadFile("cp.dat"), HeaderLine() + DataLine(1, Cp1252("µ € é")));

    // A UTF-8 file holds it.
    WriteFile("u.dat", Utf8HeaderLine() + DataLine(1));
    ASSERT_TRUE(file2grd(Path("u.dat")));
    ASSERT_TRUE(EndCommentEdit(2, QString::fromUtf8("σ = 5 GPa")));
    EXPECT_EQ(ReadFile("u.dat"), Utf8HeaderLine() + DataLine(1, Utf8("σ = 5 GPa")));
}

// Positions Windows-1252 leaves undefined are refused too, and named by code because they cannot
// be seen. Each refused character is listed once, in order of first appearance.
TEST_F(DataFileDamageTest, CodePointsWindows1252LeavesUndefinedAreRefusedInAComment) {
    WriteFile("cp.dat", DataFileBytes(1));
    ASSERT_TRUE(file2grd(Path("cp.dat")));
    struct Case {
        const char16_t* comment;
        const char* named;
    } cases[] = {
        {u"a\u0081b", "U+0081"}, {u"\u008D", "U+008D"}, {u"x\u008F", "U+008F"},
        {u"\u0090y", "U+0090"},  {u"\u009D", "U+009D"},
        {u"\u03C3 \u009D and \u0081\u009D", "\u03C3 U+009D U+0081"},
    };
    for (const Case& c : cases) {
        const QString comment = QString::fromUtf16(c.comment);
        SCOPED_TRACE(comment.toStdString());
        dialogs.Expect("CHARACTER NOT ALLOWED");
        EXPECT_FALSE(EndCommentEdit(2, comment));
        EXPECT_EQ(dialogs.Last().text,
                  "The data file is written in the Windows-1252 character set, which can not "
                  "hold\rthese characters of the comment: " +
                      QString::fromUtf8(c.named) + "\rPlease write the comment without them.");
        EXPECT_EQ(ReadFile("cp.dat"), DataFileBytes(1));
    }
    // The file stays readable by a strict reader of the code page.
    EXPECT_EQ(ReadWithPythonCsv(Path("cp.dat")).size(), 2);
    // A UTF-8 file holds them.
    WriteFile("u.dat", Utf8HeaderLine() + DataLine(1));
    ASSERT_TRUE(file2grd(Path("u.dat")));
    ASSERT_TRUE(EndCommentEdit(2, QString::fromUtf16(u"a\u0081b")));
    // In UTF-8, U+0081 takes its two-byte form.
    EXPECT_EQ(ReadFile("u.dat"), Utf8HeaderLine() + DataLine(1, "a\xC2\x81" "b"));
}

// When the datasheet holds characters the file's encoding cannot, a rewrite asks first. No writes
// nothing and makes no backup, so the change stays in the grid only. Yes writes "?" for each such
// character and backs up the old file.
TEST_F(DataFileDamageTest, ARewriteAsksBeforeReplacingCharactersAndOnNoWritesNothing) {
    // A Windows-1252 file with one UTF-8 line whose comment the code page can
    // not hold (a C1 control is invisible, so the message gives its code).
    const QByteArray file = HeaderLine() + DataLine(1, Cp1252("café")) +
                            DataLine(2, Utf8("σ = 5 GPa σ\xC2\x80")) + DataLine(3);
    const QString question = QString::fromUtf8(
        "The data file is written in the Windows-1252 character set, which can not hold\r"
        "these characters of the datasheet: σ U+0080\r"
        "Rewriting the data file puts \"?\" in their place.\r\r"
        "Do you want to rewrite the data file with \"?\" for them?\r"
        "(No leaves the data file as it is; the change is then in the datasheet only.)");
    WriteFile("cp.dat", file);
    ASSERT_TRUE(file2grd(Path("cp.dat")));
    ASSERT_EQ(Data.Encoding, FileEncoding::Windows1252);

    dialogs.Expect("CHARACTERS REPLACED?", Mb::No);
    EXPECT_FALSE(EndCommentEdit(4, QStringLiteral("edited")));
    EXPECT_EQ(dialogs.Last().text, question);
    EXPECT_EQ(ReadFile("cp.dat"), file);
    EXPECT_FALSE(QFile::exists(Path("cp.BAK")));
    // A deleted row is asked about the same way.
    dialogs.Expect("DELETE ROW", 2).Expect("DELETE ROW", 1).Expect("CHARACTERS REPLACED?", Mb::No);
    // After the DELETE ROW dialogs the row leaves the grid, but with No to the question the file
    // is untouched.
    EXPECT_TRUE(DeleteDataRow(2));
    EXPECT_EQ(dialogs.Last().text, question);
    EXPECT_EQ(ReadFile("cp.dat"), file);

    dialogs.Expect("CHARACTERS REPLACED?", Mb::Yes);
    ASSERT_TRUE(RewriteDataFile());
    EXPECT_EQ(dialogs.Last().text, question);
    EXPECT_EQ(ReadFile("cp.dat"), HeaderLine() + DataLine(2, "? = 5 GPa ??") +
                                      DataLine(3, "edited"));
    EXPECT_EQ(ReadFile("cp.BAK"), file);
}

// Save-as onto the partly read file itself is refused and the prompt repeats, cancelled here. Onto
// any other existing file it goes ahead after backing that file up. The target becomes the data
// file and PartialRead is cleared.
TEST_F(DataFileDamageTest, SaveAsOverAPartlyReadFileIsRefusedAndOverAnyFileKeepsABackup) {
    QByteArray broken = HeaderLine() + DataLine(1);
    for (int i = 0; i < 1000; ++i) broken += "broken line " + QByteArray::number(i) + "\r\n";
    WriteFile("broken.dat", broken);
    dialogs.Expect("CORRUPTED DATA?", Mb::No);
    ASSERT_TRUE(file2grd(Path("broken.dat")));
    ASSERT_TRUE(Data.PartialRead);

    dialogs.ExpectInput("SAVE DATASHEET AS", Path("broken.dat"))
        .Expect("DATA FILE NOT REWRITTEN")
        .ExpectInput("SAVE DATASHEET AS", "");
    EXPECT_FALSE(SaveDatasheetAs(false));
    // The refusal is the second-to-last dialog, shown just before the repeated prompt.
    EXPECT_EQ(dialogs.shown[dialogs.shown.size() - 2].text,
              "Only the first part of the data file could be read, so it can not be\rsaved "
              "over without losing the rest. The data file has not been changed;\rsave the "
              "datasheet under another name.");
    EXPECT_EQ(ReadFile("broken.dat"), broken);
    EXPECT_FALSE(QFile::exists(Path("broken.BAK")));

    WriteFile("other.dat", "what was here\r\n");
    dialogs.ExpectInput("SAVE DATASHEET AS", Path("other.dat"));
    ASSERT_TRUE(SaveDatasheetAs(false));
    EXPECT_EQ(ReadFile("other.BAK"), "what was here\r\n");
    EXPECT_TRUE(ReadFile("other.dat").startsWith(HeaderLine() + DataLine(1)));
    EXPECT_EQ(Param.DataFileName, Path("other.dat"));
    EXPECT_FALSE(Data.PartialRead);
    EXPECT_EQ(ReadFile("broken.dat"), broken);
}

// An export to the data file or to its .BAK is refused and the prompt repeats. Both files keep
// their bytes, and any other name is written.
TEST_F(DataFileDamageTest, AnExportOverTheDataFileOrItsBackupIsRefused) {
    WriteFile("data.dat", DataFileBytes(3));
    ASSERT_TRUE(file2grd(Path("data.dat")));
    // An unchanged rewrite creates data.BAK, so it exists to be chosen as a target.
    ASSERT_TRUE(RewriteDataFile());  // makes the backup
    const QByteArray backup = ReadFile("data.BAK");
    for (const char* target : {"data.dat", "data.BAK"}) {
        dialogs.ExpectInput("OPEN FILE FOR EXPORT", Path(target))
            .Expect("EXPORT FILE NOT WRITTEN")
            .ExpectInput("OPEN FILE FOR EXPORT", "");
        EXPECT_FALSE(ExportGrid(ExportSource::VisibleColumns, ",", false, false, true));
        EXPECT_EQ(dialogs.shown[dialogs.shown.size() - 2].text,
                  "The export can not be written to\r\"" + Path(target) +
                      "\"\rbecause it is the data file or its backup, which the export "
                      "would\rreplace. Choose another file for the export.");
    }
    EXPECT_EQ(ReadFile("data.dat"), DataFileBytes(3));
    EXPECT_EQ(ReadFile("data.BAK"), backup);
    // Any other file is written.
    dialogs.ExpectInput("OPEN FILE FOR EXPORT", Path("out.csv"));
    EXPECT_TRUE(ExportGrid(ExportSource::VisibleColumns, ",", false, false, true));
    EXPECT_EQ(ReadWithPythonCsv(Path("out.csv")).size(), 3);
}

// 200000 repetitions of six bytes make a quoted comment of over 1,200,000 bytes, full of commas.
// It stays one cell, the parameter field after it lands in its own column, and a rewrite
// reproduces the file exactly.
TEST_F(DataFileDamageTest, ALineOverAMegabyteIsReadWholeWithItsColumns) {
    QByteArray comment = "\"";
    for (int i = 0; i < 200000; ++i) comment += "word, ";
    comment += "end\"";
    WriteFile("long.dat", HeaderLine() + DataLine(1, comment) + DataLine(2, "next"));
    ASSERT_TRUE(file2grd(Path("long.dat")));
    ASSERT_EQ(DataRowCount(), 2);
    const QString cell = Data.grdResults.TextMatrix(2, Data.CommentCol);
    // The cell is the comment without its two enclosing quotes.
    EXPECT_EQ(cell.size(), comment.size() - 2);
    EXPECT_TRUE(cell.endsWith("word, end"));
    EXPECT_EQ(Data.grdResults.TextMatrix(2, Data.ParamCol),
              "125 250 0 90 72 2.125 100 24/05/17 13:44:58");
    EXPECT_EQ(Data.grdResults.TextMatrix(3, Data.CommentCol), "next");
    ASSERT_TRUE(RewriteDataFile());
    EXPECT_EQ(ReadFile("long.dat"), HeaderLine() + DataLine(1, comment) + DataLine(2, "next"));
}

TEST_F(DataFileDamageTest, LongDigitRunsInDatesTimesAndSortKeysDoNotOverflow) {
    // Runs of 10 to 20 digits where a date, a time or a loop index may stand.
    const char* cells[] = {
        "12345678901",      "12345678901/1/1",      "1/1/99999999999",        "12345678901:10",
        "10:12345678901:1", "12345678901234567890", "99999999999999999999:1", "2147483648/12/31"};
    // Runs of ten to twenty digits are not dates, whether checked as text or as raw bytes.
    for (const char* cell : cells) {
        SCOPED_TRACE(cell);
        EXPECT_FALSE(IsDateText(QString::fromLatin1(cell)));
        EXPECT_FALSE(IsDateText(QByteArrayView(cell)));
    }
    // Read from a file into the date column, then sorted by it.
    QByteArray bytes = HeaderLine();
    int n = 0;
    for (const char* cell : cells) {
        QByteArray line = DataLine(++n);
        // The same cell goes into both the date field and the time field.
        line.replace("24/05/17,13:45:10", QByteArray(cell) + "," + cell);
        bytes += line;
    }
    WriteFile("digits.dat", bytes);
    ASSERT_TRUE(file2grd(Path("digits.dat")));
    SortGrid(Data.DateCol);
    SortGrid(Data.DateCol + 1);
    // The 20-digit run compares greater than the 11-digit one.
    EXPECT_GT(CompareCells(u"99999999999999999999:1", u"12345678901:10", false), 0);
    // Sorting by both columns keeps every row.
    EXPECT_EQ(DataRowCount(), n);
}

// Opening removes only names of the exact leftover form beside this data file: a leading dot, the
// file or backup name, .new- or .tmp- and a suffix like the stale ones. The near misses in kept
// differ in target, suffix, leading dot or length, and they stay.
TEST_F(DataFileDamageTest, LeftoversOfInterruptedRewritesAreRemovedOnOpening) {
    WriteFile("data.dat", DataFileBytes(1));
    const QStringList stale = {".data.dat.new-Ab3xYz", ".data.BAK.tmp-1f2e3d4c"};
    const QStringList kept = {".other.dat.new-Ab3xYz", ".data.dat.new-notours",
                              ".data.dat.new-Ab3xY", "data.dat.new-Ab3xYz", ".data.BAK.tmp-"};
    for (const QString& name : stale + kept) WriteFile(name, "a partial copy\r\n");
    ASSERT_TRUE(file2grd(Path("data.dat")));
    QStringList expected = kept;
    expected << "data.dat";
    expected.sort();
    EXPECT_EQ(Entries(), expected);
    EXPECT_EQ(DataRowCount(), 1);
}

// A first cell starting with ";", after any blanks, would read back as a note line, so it is
// written quoted. On reading, the leading blanks in that cell are dropped.
TEST_F(DataFileDamageTest, AFirstCellStartingWithASemicolonIsQuoted) {
    ASSERT_TRUE(file2grd(Path("semi.dat")));
    const QStringList firsts = {";7", "  ; not a comment", ";\"q\""};
    for (const QString& first : firsts) {
        AddRow({first, "1", "2"});
        ASSERT_TRUE(AppendResultRow());
    }
    ASSERT_TRUE(RewriteDataFile());
    EXPECT_EQ(ReadFile("semi.dat"), HeaderLine() +
                                        "\";7\",1,2,,,,,,,,,,,,\r\n"
                                        "\"  ; not a comment\",1,2,,,,,,,,,,,,\r\n"
                                        "\";\"\"q\"\"\",1,2,,,,,,,,,,,,\r\n");
    ASSERT_TRUE(file2grd(Path("semi.dat")));
    ASSERT_EQ(DataRowCount(), 3);
    EXPECT_EQ(Data.grdResults.TextMatrix(2, 1), ";7");
    // The blanks before ";" are not kept, so the row no longer matches what was appended.
    EXPECT_EQ(Data.grdResults.TextMatrix(3, 1), "; not a comment");  // blanks are dropped
    EXPECT_EQ(Data.grdResults.TextMatrix(4, 1), ";\"q\"");
    // RowToLine gives the line without its CR LF.
    EXPECT_EQ(RowToLine(2, ","), "\";7\",1,2,,,,,,,,,,,,");
}

// A quoted comment spanning lines stays one row, and each line-break character becomes a blank, so
// CR LF gives two. A quote inside a note line opens no cell, and the note keeps its own blank row.
TEST_F(DataFileDamageTest, AQuotedCellWithLineBreaksStaysOneRow) {
    // Each line break becomes a blank, as when the cell is written back.
    struct Case {
        const char* what;
        QByteArray comment;
        QString shown;
    } cases[] = {
        {"CR LF", "\"first line\r\nsecond, line\"", "first line  second, line"},
        {"LF", "\"first line\nsecond, line\"", "first line second, line"},
        {"CR", "\"first line\rsecond, line\"", "first line second, line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A quote in a comment line opens no cell.
        WriteFile("multi.dat", HeaderLine() + DataLine(1, c.comment) + "; a \"quote in a note\r\n" +
                                   DataLine(2, "after"));
        ASSERT_TRUE(file2grd(Path("multi.dat")));
        EXPECT_EQ(Comments(), QStringList({c.shown, "", "after"}));
        EXPECT_EQ(Data.grdResults.TextMatrix(2, Data.ParamCol),
                  "125 250 0 90 72 2.125 100 24/05/17 13:44:58");
        ASSERT_TRUE(RewriteDataFile());
        // The note line comes back as an empty line. The comment keeps its quotes because it holds
        // a comma.
        EXPECT_EQ(ReadFile("multi.dat"), HeaderLine() +
                                             DataLine(1, "\"" + c.shown.toLatin1() + "\"") +
                                             "\r\n" + DataLine(2, "after"));
    }
}

TEST_F(DataFileDamageTest, DeletingARowRenumbersInPlace) {
    WriteFile("data.dat", DataFileBytes(1200));
    ASSERT_TRUE(file2grd(Path("data.dat")));
    // The sort scatters the rows first, so renumbering must follow rows rather than grid
    // positions.
    SortGrid(6);  // any order: the numbers follow the rows
    const qsizetype before = Data.grdResults.StoredBytes();
    ASSERT_TRUE(RemoveDataLine(5));
    // Nothing is stored again: the sheet does not grow.
    EXPECT_LE(Data.grdResults.StoredBytes(), before);
    std::vector<int> numbers;
    for (int r = 2; r < Data.grdResults.Rows(); ++r) {
        const int number = Data.grdResults.TextMatrix(r, 0).toInt();
        numbers.push_back(number);
        // Each row keeps its own cells: line n + 1 held specimen n + 1.
        const int specimen = Data.grdResults.TextMatrix(r, 1).toInt();
        EXPECT_EQ(specimen, number < 5 ? number : number + 1);
    }
    std::sort(numbers.begin(), numbers.end());
    // After sorting, the numbers are exactly 1 to 1199, with no gap and no repeat.
    for (int i = 0; i < int(numbers.size()); ++i) ASSERT_EQ(numbers[size_t(i)], i + 1);
    EXPECT_EQ(numbers.size(), 1199u);
}

}  // namespace

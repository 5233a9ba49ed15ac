// Opening, reading, appending to and rewriting real data files.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "startup/AppWindows.h"
#include "data/DataFile.h"
#include "data/DataFixture.h"
#include "data/DataGlobals.h"
#include "data/DataLine.h"
#include "data/Datasheet.h"
#include "data/Export.h"
#include "params/SafeFile.h"
#include "params/TextCodec.h"
#include "params/Parameters.h"

namespace {

// Adds a permission setter and a name-sorted listing of the temporary folder to the shared
// fixture.
class DataFileTest : public DataFixture {
protected:
    // A fatal failure here returns only from Chmod, so the calling test goes on running.
    void Chmod(const QString& name, int mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(Path(name)).constData(), mode_t(mode)), 0);
    }
    // Lists files only, hidden ones included, so a test can check that no temporary file was left.
    QStringList Entries() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

// Counts each notification, so a test can check how often an export was requested, the data file
// changed or the specimen count changed.
class RecordingWindows : public DataFileWindows {
public:
    int exports = 0, names = 0, specimens = 0;
    void ExportRequested() override { ++exports; }
    void DataFileChanged() override { ++names; }
    void SpecimenCountChanged() override { ++specimens; }
};

// Opening a name that does not exist creates the file holding only the header. The count restarts
// at 1 however high it was, and the name is stored in Param and in the settings.
TEST_F(DataFileTest, ANewFileGetsTheHeaderAndNoRows) {
    Param.SpecimenCount = 77;
    ASSERT_TRUE(file2grd(Path("new.dat")));
    EXPECT_EQ(ReadFile("new.dat"), HeaderLine());
    // Two rows means no data: data rows start at row 2.
    EXPECT_EQ(Data.grdResults.Rows(), 2);
    EXPECT_EQ(Param.SpecimenCount, 1);
    EXPECT_EQ(Param.DataFileName, Path("new.dat"));
    EXPECT_EQ(Data.DataDirectory, dir.path());
    EXPECT_EQ(settings.values.value("BIVANE Direct/DataFileName"), Path("new.dat"));
}

// The blank, note and blank-only lines before the header give no rows. After the header, the note
// and the empty line each keep a blank row: 3 data rows plus 2 blank ones. The specimens seen are
// 4, 12 and 9, so the next is 12 + 1 = 13.
TEST_F(DataFileTest, ReadsRowsCommentsAndTheNextSpecimenNumber) {
    WriteFile("d.dat", "\r\n; made by hand\r\n  \r\n" + HeaderLine() + DataLine(4, "first") +
                           "; a note\r\n\r\n" + DataLine(12, "\"x, \"\"y\"\"\"") + DataLine(9));
    RecordingWindows view;
    Data.Windows = &view;
    ASSERT_TRUE(file2grd(Path("d.dat")));
    const DatasheetGrid& grid = Data.grdResults;
    ASSERT_EQ(grid.Rows(), 2 + 5);
    // Column 0 holds the grid's own numbering; the specimen number is in column 1.
    EXPECT_EQ(grid.TextMatrix(2, 0), "1");
    EXPECT_EQ(grid.TextMatrix(2, Data.CommentCol), "first");
    // A comment or empty line after the header keeps its place, empty.
    EXPECT_TRUE(grid.RowIsBlank(3));
    EXPECT_TRUE(grid.RowIsBlank(4));
    EXPECT_EQ(grid.TextMatrix(5, 0), "4");
    // The CSV field "x, ""y""" unquotes to x, "y", with the doubled quotes collapsed.
    EXPECT_EQ(grid.TextMatrix(5, Data.CommentCol), "x, \"y\"");
    EXPECT_EQ(grid.TextMatrix(6, 1), "9");
    EXPECT_EQ(Param.SpecimenCount, 13);
    // One notification each for the whole read, not one per row.
    EXPECT_EQ(view.specimens, 1);
    EXPECT_EQ(view.names, 1);
}

// Appended rows must come back cell for cell through an independent CSV reader and through
// file2grd. The rows cover quotes inside a cell, empty cells next to a quoted one, an empty last
// cell and non-ASCII characters.
TEST_F(DataFileTest, AFileWrittenByTheProgramReadsBackThroughPythonCsv) {
    ASSERT_TRUE(file2grd(Path("round.dat")));
    const QList<QStringList> rows = {
        {"1", "1", "2", "1234.5", "4.1", "5200", "100", "12.5", "60.2", "60", "12.34", "24/05/17",
         "13:45:10", "broke at \"x\", then \"y\"", "125 250"},
        // An empty cell after a quoted one, and an empty last cell.
        {"2", "3:4", "", "\"quoted\" start", "", "", "7", "", "", "", "", "", "",
         QString::fromUtf8("µ, é and €"), ""},
        {"3", "", "", "", "", "", "", "", "", "", "", "", "", "only a comment", ""},
    };
    for (const QStringList& cells : rows) {
        AddRow(cells);
        ASSERT_TRUE(AppendResultRow());
    }
    const QList<QStringList> python = ReadWithPythonCsv(Path("round.dat"));
    // The file holds the header line plus one line per row, and its header cells equal grid row 0
    // without the number column.
    ASSERT_EQ(python.size(), 1 + rows.size());
    EXPECT_EQ(python[0], Data.grdResults.RowCells(0).mid(1));
    for (int i = 0; i < rows.size(); ++i) EXPECT_EQ(python[i + 1], rows[i]);

    // And the program reads the same cells back.
    InitDatasheet();
    ASSERT_TRUE(file2grd(Path("round.dat")));
    ASSERT_EQ(Data.grdResults.Rows(), 2 + rows.size());
    for (int i = 0; i < rows.size(); ++i) EXPECT_EQ(Cells(2 + i), rows[i]);
    // Specimens 1, 2 and 3 were written, so the next is 4.
    EXPECT_EQ(Param.SpecimenCount, 4);
}

// Each unusable target is refused with a message listing every reason that applies. The file
// already open stays the data file with its rows.
TEST_F(DataFileTest, UnavailableFilesAreRefusedWithEveryReason) {
    WriteFile("keep.dat", DataFileBytes(2));
    ASSERT_TRUE(file2grd(Path("keep.dat")));
    WriteFile("ro.dat", DataFileBytes(1));
    Chmod("ro.dat", 0444);
    WriteFile(".hidden.dat", DataFileBytes(1));
    // A leading dot makes this file hidden, so it gives two reasons.
    Chmod(".hidden.dat", 0444);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    struct Case {
        QString name;
        QString reasons;
    } cases[] = {
        {"ro.dat", "It is a read only file"},
        {".hidden.dat", "It is a read only file\rIt is a hidden file"},
        {"folder", "It is a directory, not a file"},
    };
    for (const Case& c : cases) {
        dialogs.Expect("FILE NOT AVAILABLE FOR READ/WRITE");
        EXPECT_FALSE(file2grd(Path(c.name)));
        EXPECT_EQ(dialogs.Last().text, "Data file \"" + Path(c.name) +
                                           "\"\rcan not be opened for saving results:\r" +
                                           c.reasons);
        EXPECT_EQ(dialogs.Last().style, 48);
        // The datasheet still shows the file new results go to.
        EXPECT_EQ(Param.DataFileName, Path("keep.dat"));
        EXPECT_EQ(DataRowCount(), 2);
    }
    // The refusal leaves the read-only file's bytes untouched.
    EXPECT_EQ(ReadFile("ro.dat"), DataFileBytes(1));
}

// A 14-field file lacks the s. nom column. The person can stop, leaving nothing open, or import;
// an import must then be saved under a new name, and the old file is never rewritten.
TEST_F(DataFileTest, AnOldFormatFileIsImportedAndMustBeSavedElsewhere) {
    // Before the nominal stress-rate column: 14 fields.
    QByteArray old = ToWindows1252(QString::fromUtf8(
                         "N,i,g,d (µm),e (%),s (MPa),v (µm/s),e. (%/min),s. (MPa/s),t (s),date,"
                         "time,comments,df dc zo ga Eo Ea go/v start")) +
                     "\r\n";
    old += "1,1,2,1234.5,4.1,5200,100,12.5,60.2,12.34,24/05/17,13:45:10,old,params\r\n";
    old += "2,1,2,1234.5,4.1,5200,100,12.5,60.2,13.5,24/05/17,13:46:10,,params\r\n";
    WriteFile("old.dat", old);

    // Stop leaves the file unopened.
    dialogs.Expect("DATA FILE FORMAT ERROR", 2);
    // The answer 2 is the second button, "&Stop reading file", as the buttons check below shows.
    EXPECT_FALSE(file2grd(Path("old.dat")));
    EXPECT_EQ(dialogs.Last().buttons, QStringList({"&Import", "&Stop reading file"}));
    EXPECT_TRUE(dialogs.Last().text.contains("(this version is 1.05) an extra column"));
    EXPECT_TRUE(Param.DataFileName.isEmpty());

    // Answering Import leads to a save prompt. An empty name brings the "not saved" warning and a
    // second prompt, whose name is then used.
    dialogs.Expect("DATA FILE FORMAT ERROR", 1)
        .Expect("SAVE DATA")
        .ExpectInput("SAVE DATASHEET AS", "")
        .Expect("DATA HAVE NOT BEEN SAVED")
        .ExpectInput("SAVE DATASHEET AS", Path("new.dat"));
    ASSERT_TRUE(file2grd(Path("old.dat")));
    EXPECT_TRUE(Data.ImportMode);
    // The old fields fit the new columns with the nominal-rate cell left empty and the fields
    // after it moved right by one.
    EXPECT_EQ(Cells(2), QStringList({"1", "1", "2", "1234.5", "4.1", "5200", "100", "12.5", "60.2",
                                     "", "12.34", "24/05/17", "13:45:10", "old", "params"}));
    EXPECT_EQ(Param.DataFileName, Path("new.dat"));
    EXPECT_EQ(ReadFile("old.dat"), old);
    const QList<QStringList> saved = ReadWithPythonCsv(Path("new.dat"));
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved[2][9], "");
    EXPECT_EQ(saved[2][10], "13.5");

    // A file already in the new form afterwards opens without being re-saved.
    WriteFile("plain.dat", DataFileBytes(2));
    // A file already in the current form opens even though no save dialogs are set up.
    EXPECT_TRUE(file2grd(Path("plain.dat")));
}

// A header with more than six counted cells differing from the program's own raises a question.
// Yes keeps the file's header as a data row, No drops it, and the file is never written either
// way.
TEST_F(DataFileTest, MoreThanSixMismatchingHeaderCellsAreReported) {
    // The tension tester's header: many cells differ.
    const QByteArray foreign =
        ToWindows1252(QString::fromUtf8("N,Lt (N),Lf (N),s (MPa),e (%),nom rate,v (µm/s),±,"
                                        "e. (%/min),±,s. (MPa/s),±,t (s),date,time")) +
        "\r\n" + DataLine(1);
    WriteFile("foreign.dat", foreign);
    dialogs.Expect("DATA HEADER MISMATCH");  // Yes: keep the file's header as a row
    ASSERT_TRUE(file2grd(Path("foreign.dat")));
    EXPECT_TRUE(dialogs.Last().text.startsWith(
        "Header line in file did not match the correct headers.\rThis is usually a result of "
        "reading a data file written\rby an older version of BIVANE Direct.\r\r"));
    // With Yes the foreign header takes row 2, so the data line is in row 3.
    EXPECT_EQ(Data.grdResults.TextMatrix(2, 2), "Lt (N)");
    EXPECT_EQ(Data.grdResults.TextMatrix(3, 0), "2");

    dialogs.Expect("DATA HEADER MISMATCH", Mb::No);
    ASSERT_TRUE(file2grd(Path("foreign.dat")));
    // With No only the data line is a row.
    EXPECT_EQ(DataRowCount(), 1);
    EXPECT_EQ(ReadFile("foreign.dat"), foreign);

    // Six differing cells are tolerated; µ columns and the parameter column
    // never count.
    WriteFile("six.dat", QByteArray("N,a,b,d (\xB5m),c,d,e,v (\xB5s),f,s. nom,t (s),date,time,"
                                    "comments,anything\r\n") +
                             DataLine(1));
    EXPECT_TRUE(file2grd(Path("six.dat")));
}

// A Shift-JIS mu in the header is translated with a notice. A UTF-8 file is decoded as UTF-8, so
// its comment reads back unchanged.
TEST_F(DataFileTest, TheShiftJisMicroSignAndUtf8FilesAreUnderstood) {
    QByteArray sjis = HeaderLine();
    // The single µ byte is replaced by the two-byte Shift-JIS sign.
    sjis.replace("\xB5", "\x83\xCA");
    WriteFile("sjis.dat", sjis + DataLine(1));
    dialogs.Expect("Mu translated on input");
    EXPECT_TRUE(file2grd(Path("sjis.dat")));

    // fromLatin1 then toUtf8 re-encodes the header's single µ byte as UTF-8, the way another
    // program would write it.
    const QByteArray utf8 = QString::fromLatin1(HeaderLine()).toUtf8() +
                            DataLine(1, QString::fromUtf8("fine — µ").toUtf8());
    WriteFile("utf8.dat", utf8);
    ASSERT_TRUE(file2grd(Path("utf8.dat")));
    EXPECT_EQ(Data.grdResults.TextMatrix(2, Data.CommentCol), QString::fromUtf8("fine — µ"));
}

// The x and y in each of the eight lines give the 16 non-numeric items in the message; the comment
// and parameter cells are not counted.
TEST_F(DataFileTest, ManyDoubtfulItemsOfferToClearTheTable) {
    QByteArray bad = HeaderLine();
    for (int i = 0; i < 8; ++i) bad += "x,y,1,2,3,4,5,6,7,8,9,24/05/17,13:45:10,c,p\r\n";
    WriteFile("bad.dat", bad);
    dialogs.Expect("CORRUPTED DATA?");  // Yes: clear and choose another file
    // Yes clears the grid, forgets the data file name and returns false, leaving the file as it
    // was.
    EXPECT_FALSE(file2grd(Path("bad.dat")));
    EXPECT_EQ(dialogs.Last().text,
              "There were 16 non-numeric items read.\rDo you want to clear the table (without "
              "affecting the file contents)\rand select another data file?");
    EXPECT_EQ(Data.grdResults.Rows(), 2);
    EXPECT_TRUE(Param.DataFileName.isEmpty());
    EXPECT_EQ(ReadFile("bad.dat"), bad);

    dialogs.Expect("CORRUPTED DATA?", Mb::No);
    // No keeps all eight rows. The whole file was read, so PartialRead stays false.
    EXPECT_TRUE(file2grd(Path("bad.dat")));
    EXPECT_EQ(DataRowCount(), 8);
    EXPECT_FALSE(Data.PartialRead);
}

// Many doubtful items stop the reading partway, with far fewer rows than the 10000 lines, and set
// PartialRead. A later rewrite is then refused, so the unread rest of the file survives an edit.
TEST_F(DataFileTest, ReadingStopsAfterAHundredDoubtfulItemsAndThePartIsNeverWrittenBack) {
    QByteArray broken = HeaderLine();
    for (int i = 0; i < 10000; ++i) broken += "broken line " + QByteArray::number(i) + "\r\n";
    WriteFile("broken.dat", broken);
    dialogs.Expect("CORRUPTED DATA?", Mb::No);
    ASSERT_TRUE(file2grd(Path("broken.dat")));
    EXPECT_LT(DataRowCount(), 200);
    EXPECT_TRUE(Data.PartialRead);
    Data.grdResults.SetTextMatrix(2, Data.CommentCol, "edited");
    dialogs.Expect("DATA FILE NOT REWRITTEN");
    EXPECT_FALSE(RewriteDataFile());
    EXPECT_EQ(ReadFile("broken.dat"), broken);
}

// A rewrite writes rows in file order, not in the grid's sorted order. It keeps the old file as
// .BAK and the file's mode bits, and leaves no temporary file.
TEST_F(DataFileTest, RewriteKeepsFileOrderAndABackup) {
    const QByteArray original = DataFileBytes(5);
    WriteFile("data.dat", original);
    ASSERT_TRUE(file2grd(Path("data.dat")));
    Chmod("data.dat", 0640);
    Data.grdResults.SortDataRows([](int a, int b) { return a > b; });
    Data.grdResults.SetTextMatrix(FindLineRow(2), Data.CommentCol, "edited, \"really\"");
    ASSERT_TRUE(RemoveDataLine(3));
    ASSERT_TRUE(RewriteDataFile());

    EXPECT_EQ(ReadFile("data.BAK"), original);
    const QList<QStringList> rows = ReadWithPythonCsv(Path("data.dat"));
    ASSERT_EQ(rows.size(), 5);
    QStringList numbers;
    for (const QStringList& row : rows.mid(1)) numbers << row[0];
    EXPECT_EQ(numbers, QStringList({"1", "2", "4", "5"}));
    EXPECT_EQ(rows[2][13], "edited, \"really\"");
    struct stat st {};
    ::stat(QFile::encodeName(Path("data.dat")).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(), QStringList({"data.BAK", "data.dat"}));  // no temporary left
}

// Only the last extension of the file name becomes BAK, and a dot in a folder name does not count.
// A name without an extension gets .BAK appended, a name already ending in .BAK gains a second
// one, and a trailing dot alone gives name.BAK.
TEST_F(DataFileTest, BackupNames) {
    EXPECT_EQ(BackupFileName("/d/data.dat"), "/d/data.BAK");
    EXPECT_EQ(BackupFileName("/d/results.2024.csv"), "/d/results.2024.BAK");
    EXPECT_EQ(BackupFileName("/d/data"), "/d/data.BAK");
    EXPECT_EQ(BackupFileName("/d.x/data"), "/d.x/data.BAK");
    EXPECT_EQ(BackupFileName("/d/data.BAK"), "/d/data.BAK.BAK");
    EXPECT_EQ(BackupFileName("data."), "data.BAK");
}

// Without an edit, the rewrite reproduces the file byte for byte, and the backup sits beside it as
// name.BAK.
TEST_F(DataFileTest, AFileWithoutADotIsBackedUpBesideIt) {
    WriteFile("results", DataFileBytes(2));
    ASSERT_TRUE(file2grd(Path("results")));
    ASSERT_TRUE(RewriteDataFile());
    EXPECT_EQ(ReadFile("results.BAK"), DataFileBytes(2));
    EXPECT_EQ(ReadFile("results"), DataFileBytes(2));
}

// The hook fails exactly one step per pass, NewCreate through DirSync in enum order. At every step
// it sees, data.dat must hold all of one version or the other. Only a failure at DirSync, the last
// step, leaves the edited version. Afterwards only data.dat and data.BAK may remain.
TEST_F(DataFileTest, AFailureAtAnyStepOfARewriteLeavesACompleteDataFile) {
    const QByteArray original = DataFileBytes(3);
    for (int step = int(FileStep::NewCreate); step <= int(FileStep::DirSync); ++step) {
        // A failed link falls back to a copy and succeeds, so BackupLink gets no pass of its own;
        // the BackupCopy pass fails the link too, to reach the copy.
        if (FileStep(step) == FileStep::BackupLink)
            continue;  // falls back to a copy: below
        SCOPED_TRACE(FileStepName(FileStep(step)).toStdString());
        for (const QString& name : Entries()) QFile::remove(Path(name));
        WriteFile("data.dat", original);
        InitDatasheet();
        ASSERT_TRUE(file2grd(Path("data.dat")));
        Data.grdResults.SetTextMatrix(3, Data.CommentCol, "edited");
        QByteArray edited = DataFileBytes(3);
        edited.replace(DataLine(2), DataLine(2, "edited"));

        // At every step the name holds one complete version or the other.
        QStringList seen;
        SafeFiles.FailFileStep = [&](FileStep at) {
            const QByteArray now = ReadFile("data.dat");
            EXPECT_TRUE(now == original || now == edited) << FileStepName(at).toStdString();
            seen << FileStepName(at);
            // The copy is made only where a link cannot be.
            return int(at) == step ||
                   (FileStep(step) == FileStep::BackupCopy && at == FileStep::BackupLink);
        };
        dialogs.Expect("ERROR WRITING RESULTS TO FILE", Mb::No);
        EXPECT_FALSE(RewriteDataFile());
        SafeFiles.FailFileStep = nullptr;
        // Proves the failing step was actually reached, not skipped.
        EXPECT_TRUE(seen.contains(FileStepName(FileStep(step))));
        EXPECT_EQ(dialogs.Last().style, Mb::YesNo | Mb::Critical);
        EXPECT_EQ(ReadFile("data.dat"), step >= int(FileStep::DirSync) ? edited : original);
        for (const QString& name : Entries())
            EXPECT_TRUE(name == "data.dat" || name == "data.BAK") << name.toStdString();
    }
}

// When links fail, the backup is a copy that replaces an older backup. When copying fails too, the
// rewrite is refused, both files keep their contents and no temporary is left.
TEST_F(DataFileTest, WithoutLinksTheBackupIsACopy) {
    const QByteArray original = DataFileBytes(3);
    WriteFile("data.dat", original);
    WriteFile("data.BAK", "an older backup\r\n");
    ASSERT_TRUE(file2grd(Path("data.dat")));
    Data.grdResults.SetTextMatrix(2, Data.CommentCol, "edited");
    QByteArray edited = original;
    edited.replace(DataLine(1), DataLine(1, "edited"));

    SafeFiles.FailFileStep = [](FileStep at) { return at == FileStep::BackupLink; };
    ASSERT_TRUE(RewriteDataFile());
    EXPECT_EQ(ReadFile("data.BAK"), original);
    EXPECT_EQ(ReadFile("data.dat"), edited);

    // When the copy fails too, nothing changes.
    Data.grdResults.SetTextMatrix(2, Data.CommentCol, "again");
    SafeFiles.FailFileStep = [](FileStep at) {
        return at == FileStep::BackupLink || at == FileStep::BackupCopy;
    };
    dialogs.Expect("ERROR WRITING RESULTS TO FILE", Mb::No);
    EXPECT_FALSE(RewriteDataFile());
    SafeFiles.FailFileStep = nullptr;
    EXPECT_EQ(ReadFile("data.BAK"), original);
    EXPECT_EQ(ReadFile("data.dat"), edited);
    EXPECT_EQ(Entries(), QStringList({"data.BAK", "data.dat"}));
}

// Before appending, a last line without a line end gets one, so the new row starts a line of its
// own. A failure at any of the four append steps returns false and offers an export; Yes counts
// one request per failure. The row stays in the grid.
TEST_F(DataFileTest, AnAppendedRowIsOnDiskOrReported) {
    // The last line lost its line end after the file was opened: the new row
    // must not run on from it.
    WriteFile("data.dat", DataFileBytes(2));
    ASSERT_TRUE(file2grd(Path("data.dat")));
    QByteArray bytes = DataFileBytes(2);
    bytes.chop(2);
    WriteFile("data.dat", bytes);
    AddRow({"3", "1", "2"});
    ASSERT_TRUE(AppendResultRow());
    // Cells not given are written empty, filling the line out to fifteen fields.
    EXPECT_EQ(ReadFile("data.dat"), bytes + "\r\n3,1,2,,,,,,,,,,,,\r\n");

    RecordingWindows view;
    Data.Windows = &view;
    for (auto step : {FileStep::AppendOpen, FileStep::AppendWrite, FileStep::AppendSync,
                      FileStep::AppendClose}) {
        SafeFiles.FailFileStep = [step](FileStep at) { return at == step; };
        AddRow({"4"});
        dialogs.Expect("ERROR WRITING RESULTS TO FILE", Mb::Yes);
        EXPECT_FALSE(AppendResultRow());
    }
    SafeFiles.FailFileStep = nullptr;
    EXPECT_EQ(view.exports, 4);
    EXPECT_EQ(dialogs.Last().text,
              "A problem was encountered while writing the experimental results\rto the data "
              "file. These results will be lost unless you export\rthe datasheet to another "
              "data file.\rDo you want to export the datasheet now?");
    // The two file rows, row 3 and the four failed rows make seven.
    EXPECT_EQ(DataRowCount(), 7);  // the rows stay in the grid
}

// A file made read-only after opening refuses both append and rewrite and is left unchanged. A
// file deleted after opening is not created again by an append.
TEST_F(DataFileTest, AFileThatBecomesReadOnlyOrVanishesIsNotWritten) {
    WriteFile("data.dat", DataFileBytes(2));
    ASSERT_TRUE(file2grd(Path("data.dat")));
    Chmod("data.dat", 0444);
    AddRow({"3"});
    dialogs.Expect("ERROR WRITING RESULTS TO FILE", Mb::No);
    EXPECT_FALSE(AppendResultRow());
    dialogs.Expect("ERROR WRITING RESULTS TO FILE", Mb::No);
    EXPECT_FALSE(RewriteDataFile());
    EXPECT_EQ(ReadFile("data.dat"), DataFileBytes(2));

    Chmod("data.dat", 0644);
    ASSERT_TRUE(QFile::remove(Path("data.dat")));
    dialogs.Expect("ERROR WRITING RESULTS TO FILE", Mb::No);
    EXPECT_FALSE(AppendResultRow());
    EXPECT_FALSE(QFile::exists(Path("data.dat")));
}

// A path through a folder that does not exist gives the error 53 message, and the previous data
// file and its row stay.
TEST_F(DataFileTest, AFileThatCannotBeReadIsARunTimeError) {
    WriteFile("keep.dat", DataFileBytes(1));
    ASSERT_TRUE(file2grd(Path("keep.dat")));
    dialogs.Expect("encountered in module DataHandling.file2grd");
    EXPECT_FALSE(file2grd(Path("no/such/folder/data.dat")));
    EXPECT_EQ(dialogs.Last().text,
              "Error 53, File not found\rencountered in module DataHandling.file2grd");
    EXPECT_EQ(Param.DataFileName, Path("keep.dat"));
    EXPECT_EQ(DataRowCount(), 1);
}

// Save-as writes every column, hidden ones included, and the new file takes over later appends.
// The file it was saved from is left as it was.
TEST_F(DataFileTest, SaveAsWritesEveryColumnAndBecomesTheDataFile) {
    WriteFile("data.dat", DataFileBytes(2));
    ASSERT_TRUE(file2grd(Path("data.dat")));
    // Width 0 hides column 11.
    Data.grdResults.SetColWidth(11, 0);  // "t (s)" hidden
    dialogs.ExpectInput("SAVE DATASHEET AS", "");
    EXPECT_FALSE(SaveDatasheetAs(false));  // a cancel does nothing
    dialogs.ExpectInput("SAVE DATASHEET AS", Path("copy.dat"));
    ASSERT_TRUE(SaveDatasheetAs(false));
    EXPECT_EQ(ReadFile("copy.dat"), DataFileBytes(2));
    EXPECT_EQ(Param.DataFileName, Path("copy.dat"));
    // Trimming drops the CR LF before the line is split into the row's cells, specimen number
    // included.
    AddRow(QString::fromLatin1(DataLine(3)).trimmed().split(','));
    ASSERT_TRUE(AppendResultRow());
    EXPECT_EQ(ReadFile("copy.dat"), DataFileBytes(3));
    EXPECT_EQ(ReadFile("data.dat"), DataFileBytes(2));
}

}  // namespace

// The datasheet's commands: sorting, comment editing, hiding and fitting,
// deleting a row, copying, copy special, and the "Open data file" command.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include "data/ChosenColumnsCopy.h"
#include "data/DataFile.h"
#include "data/DataFixture.h"
#include "data/DataGlobals.h"
#include "data/Datasheet.h"
#include "data/DatasheetView.h"
#include "data/GridCommands.h"
#include "data/OpenDataFile.h"
#include "params/Parameters.h"

namespace {

QStringList Column(int col) {
    QStringList values;
    // Rows 0 and 1 are the header and the column-number row, so data starts at row 2; an empty
    // sheet has two rows and gives an empty list.
    for (int r = 2; r < Data.grdResults.Rows(); ++r) values << Data.grdResults.TextMatrix(r, col);
    return values;
}

// A data line of the bend datasheet with its own specimen number and stress.
QByteArray LineWith(int n, const char* stress, const QByteArray& comment = {}) {
    // The file's field k lands in grid column k + 1, because column 0 holds the line number: the
    // specimen number goes to column 1, the stress to column 6 and the comment to column 14.
    return QByteArray::number(n) + ",1,2,1234.5,4.123," + stress +
           ",100,12.5,60.2,60,12.34,24/05/17,13:45:10," + comment + ",125 250 0\r\n";
}

class GridCommandsTest : public DataFixture {
protected:
    static QByteArray FiveLines() {
        return HeaderLine() + LineWith(1, "5200.1") + LineWith(2, "980") + LineWith(3, "12000") +
               LineWith(4, "-3.5") + LineWith(5, "1e3");
    }
    // Grid rows with only the cell of `col` filled, numbered in order.
    void AddCellRows(int col, const QStringList& values) {
        // AddRow's cell list starts at column 1, so col - 1 blanks come first: for column 6, five
        // empty cells, then the value.
        for (const QString& value : values) {
            QStringList cells;
            for (int c = 1; c < col; ++c) cells << QString();
            cells << value;
            AddRow(cells);
        }
    }
};

// The specimen numbers (column "N") of the file's data lines, in file order.
QStringList FileSpecimens(const QByteArray& bytes) {
    QStringList numbers;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].trimmed().isEmpty())
            numbers << QString::fromLatin1(lines[i].split(',').value(0));
    return numbers;
}

// `cells` is in row order; `ascending` is the order expected after one sort of column `col`.
struct SortCase {
    const char* what;
    int col;
    QStringList cells;
    QStringList ascending;
};

TEST_F(GridCommandsTest, SortsNumbersDatesTimesAndTextInTheirOwnOrder) {
    // The expected orders fix the rules: 1D2 sorts as 100 and 1e3 as 1000; dates read year first,
    // with 99 before 00 and 24/5/9 before 24/05/17; loop:index parts compare as numbers, so 2:9
    // precedes 2:10; across kinds, numbers, then dates, times, text, and empty cells last.
    const SortCase cases[] = {
        {"numbers as numbers",
         6,
         {"980", "12000", "-3.5", "1e3", "5200.1", "1D2"},
         {"-3.5", "1D2", "980", "1e3", "5200.1", "12000"}},
        {"dates in time order across the century",
         12,
         {"24/05/17", "99/12/31", "00/01/01", "24/5/9", "2023/11/30"},
         {"99/12/31", "00/01/01", "2023/11/30", "24/5/9", "24/05/17"}},
        {"times in time order",
         13,
         {"13:45:10", "9:05:00", "10:00:00", "09:04:59"},
         {"09:04:59", "9:05:00", "10:00:00", "13:45:10"}},
        {"automatic loop:index", 2, {"2:10", "10:1", "2:9"}, {"2:9", "2:10", "10:1"}},
        {"mixed: numbers, dates, times, text, then empty",
         3,
         {"abc", "", "12:00:00", "7", "24/01/02", "Abd", "-1"},
         {"-1", "7", "24/01/02", "12:00:00", "abc", "Abd", ""}},
        {"the comment column as text, ignoring case",
         14,
         {"zeta", "10", "Alpha", "9", "beta"},
         {"10", "9", "Alpha", "beta", "zeta"}},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.what);
        InitDatasheet();
        // Resetting the sort state matters because sorting the column already sorted reverses it,
        // so a leftover column from the previous case would make the first sort descending.
        GridCmd = GridCommandGlobals{};
        AddCellRows(c.col, c.cells);
        SortGrid(c.col);
        EXPECT_TRUE(GridCmd.SortAscending);
        EXPECT_EQ(Column(c.col), c.ascending);
        // Each row keeps its line number: the file order is not lost.
        for (int r = 2; r < Data.grdResults.Rows(); ++r) {
            // Column 0 keeps the 1-based position in `cells`, so each row's cell must equal
            // cells[line - 1] whatever the sort did.
            const int line = Data.grdResults.TextMatrix(r, 0).toInt();
            EXPECT_EQ(Data.grdResults.TextMatrix(r, c.col), c.cells[line - 1]);
        }
        // Sorting the same column again reverses the order.
        SortGrid(c.col);
        EXPECT_FALSE(GridCmd.SortAscending);
        QStringList descending = c.ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(Column(c.col), descending);
        // Sorting by the line-number column brings the file order back.
        SortGrid(0);
        EXPECT_EQ(Column(c.col), c.cells);
    }
}

TEST_F(GridCommandsTest, SortingAnEmptySheetChangesNothing) {
    SortGrid(6);
    // No column is recorded as sorted when there are no data rows.
    EXPECT_EQ(GridCmd.SortCol, -1);
    EXPECT_EQ(Data.grdResults.Rows(), 2);
}

TEST_F(GridCommandsTest, EditingACommentAfterASortKeepsTheFileOrder) {
    WriteFile("d.dat", FiveLines());
    ASSERT_TRUE(file2grd(Path("d.dat")));
    SortGrid(6);  // by stress: lines 4, 2, 5, 1, 3
    ASSERT_EQ(Column(1), QStringList({"4", "2", "5", "1", "3"}));

    const int row = FindLineRow(5);
    ASSERT_TRUE(IsEditableCell(row, Data.CommentCol));
    EXPECT_FALSE(IsEditableCell(row, 6));
    // Row 1 is the column-number row, so even its comment column is not editable.
    EXPECT_FALSE(IsEditableCell(1, Data.CommentCol));
    ASSERT_TRUE(EndCommentEdit(row, "re-check, \"odd\" break"));

    const QByteArray file = ReadFile("d.dat");
    EXPECT_EQ(FileSpecimens(file), QStringList({"1", "2", "3", "4", "5"}));
    // The file gets the comment CSV-quoted, with each inner quote doubled, while its lines stay in
    // file order despite the sorted grid.
    EXPECT_TRUE(file.contains(",\"re-check, \"\"odd\"\" break\","));
    // The backup holds the file as it was before the rewrite.
    EXPECT_EQ(ReadFile("d.BAK"), FiveLines());
    // The grid stays sorted.
    EXPECT_EQ(Column(1), QStringList({"4", "2", "5", "1", "3"}));
    // Read back, the comment is on line 5 and no other.
    ASSERT_TRUE(file2grd(Path("d.dat")));
    EXPECT_EQ(Data.grdResults.TextMatrix(FindLineRow(5), 14), "re-check, \"odd\" break");
    EXPECT_EQ(Data.grdResults.TextMatrix(FindLineRow(4), 14), "");
}

TEST_F(GridCommandsTest, ACommentLeftAsItWasDoesNotRewriteTheFile) {
    WriteFile("d.dat", FiveLines());
    ASSERT_TRUE(file2grd(Path("d.dat")));
    ASSERT_TRUE(EndCommentEdit(3, ""));
    EXPECT_FALSE(QFile::exists(Path("d.BAK")));
}

TEST_F(GridCommandsTest, DeletingLineThreeOfFiveRenumbersAndKeepsABackup) {
    WriteFile("d.dat", FiveLines());
    ASSERT_TRUE(file2grd(Path("d.dat")));
    SortGrid(6);
    const int row = FindLineRow(3);
    // Answers are 1-based button numbers: 2 picks "&Yes" in the first question, 1 picks "Con&firm"
    // in the second.
    dialogs.Expect("DELETE ROW", 2).Expect("DELETE ROW", 1);
    ASSERT_TRUE(DeleteDataRow(row));
    const DialogRecord& first = dialogs.shown[0];
    EXPECT_EQ(first.buttons, QStringList({"&No", "&Yes"}));
    EXPECT_TRUE(first.text.endsWith("Are you sure you want to delete row 3?"))
        << first.text.toStdString();
    const DialogRecord& second = dialogs.shown[1];
    EXPECT_EQ(second.buttons, QStringList({"Con&firm", "&Cancel"}));
    EXPECT_TRUE(second.text.startsWith("Row 3 contains:\r\r3, 3, 1, 2, 1234.5, 4.123, 12000, "))
        << second.text.toStdString();
    EXPECT_TRUE(second.text.endsWith("\r\rConfirm that you want to delete this row."));

    EXPECT_EQ(DataRowCount(), 4);
    EXPECT_EQ(FileSpecimens(ReadFile("d.dat")), QStringList({"1", "2", "4", "5"}));
    EXPECT_EQ(ReadFile("d.BAK"), FiveLines());
    EXPECT_EQ(Data.grdResults.TextMatrix(FindLineRow(3), 1), "4");
    EXPECT_EQ(Data.grdResults.TextMatrix(FindLineRow(4), 1), "5");
    EXPECT_EQ(FindLineRow(5), -1);
}

TEST_F(GridCommandsTest, EitherDeleteQuestionCanStopIt) {
    WriteFile("d.dat", FiveLines());
    ASSERT_TRUE(file2grd(Path("d.dat")));
    dialogs.Expect("DELETE ROW", 1);  // "&No"
    EXPECT_FALSE(DeleteDataRow(4));
    // Button 2 is "&Yes" in the first question and "&Cancel" in the second.
    dialogs.Expect("DELETE ROW", 2).Expect("DELETE ROW", 2);  // "&Yes", then "&Cancel"
    EXPECT_FALSE(DeleteDataRow(4));
    EXPECT_EQ(DataRowCount(), 5);
    EXPECT_EQ(ReadFile("d.dat"), FiveLines());
    EXPECT_FALSE(QFile::exists(Path("d.BAK")));
    // Neither the header nor the column-number row is a row to delete.
    EXPECT_FALSE(DeleteDataRow(0));
    EXPECT_FALSE(DeleteDataRow(1));
}

TEST_F(GridCommandsTest, PopupCaptionsNameTheRowAndColumn) {
    AddRow({"1", "2"});
    // Grid row 2 is data row 1 and column 6 has the header "s (MPa)"; row 1 is no data row, so its
    // caption has no row number.
    const GridMenuCaptions data = PopupMenuCaptions(2, 6);
    EXPECT_EQ(data.comment, "&Edit comment for row 1");
    EXPECT_EQ(data.sort, "&Sort column \"s (MPa)\"");
    EXPECT_EQ(data.hide, "&Hide column \"s (MPa)\"");
    EXPECT_EQ(data.fit, "&Fit width of column \"s (MPa)\"");
    EXPECT_EQ(data.del, "&Delete row 1");
    EXPECT_EQ(PopupMenuCaptions(1, 2).comment, "&Edit comment");
}

// Measures ten twips per character.
class GridRulerView : public DatasheetView {
public:
    // With this ruler the widths below are exact: ten twips for each character.
    int TextWidthTwips(const QString& text) override { return int(text.size()) * 10; }
};

TEST_F(GridCommandsTest, HiddenColumnsComeBackFittedToTheirContents) {
    GridRulerView view;
    Data.grdResults.SetView(&view);
    // The value fills column 11; column 3 stays empty, so only its header counts for its width.
    AddRow({"1", "", "", "", "", "", "", "", "", "", "12.345678901"});
    HideColumn(11);
    HideColumn(3);
    EXPECT_TRUE(Data.grdResults.ColHidden(11));
    // The hidden column 11 has the header "t (s)", which must not reach an export of visible
    // columns.
    EXPECT_EQ(ExportText(ExportSource::VisibleColumns, "\t", true).count("t (s)"), 0);
    UnhideAllColumns();
    // The widest text is "12.345678901", 12 characters, giving 120 twips plus a 100-twip margin.
    EXPECT_EQ(Data.grdResults.ColWidth(11), 100 + 120);
    EXPECT_EQ(Data.grdResults.ColWidth(3), 100 + 10);  // the header "g"
    EXPECT_EQ(Data.grdResults.ColWidth(1), 500);       // visible ones untouched
    // The view is a local object, so the grid is detached from it before it goes out of scope.
    Data.grdResults.SetView(nullptr);
}

TEST_F(GridCommandsTest, CopyingTheSelectionGoesTabDelimitedWithoutHeaders) {
    AddRow({"1", "1", "2", "", "", "5200.1", "", "", "", "", "", "", "", "a, \"b\""});
    AddRow({"2", "1", "2", "", "", "980", "", "", "", "", "", "", "", "c"});
    // The corners may come in either order: rows 2 to 3 and columns 6 to 14 are copied, nine
    // tab-separated fields per line, quotes left as they are.
    CopySelectionToClipboard({3, 14, 2, 6});
    EXPECT_EQ(dialogs.clipboard, "5200.1\t\t\t\t\t\t\t\ta, \"b\"\r\n980\t\t\t\t\t\t\t\tc\r\n");
    GridCmd.IncludeHeaders = true;
    ExportDataCommand(ExportSource::SelectedCells, false, {2, 1, 2, 1});
    EXPECT_EQ(dialogs.clipboard, "N\r\n1\r\n");
    GridCmd.IncludeHeaders = false;
    ExportDataCommand(ExportSource::WholeDatasheet, false, {});
    // The whole-sheet export starts at column 1, without the line-number column.
    EXPECT_TRUE(dialogs.clipboard.startsWith("1\t1\t2\t"));
}

TEST_F(GridCommandsTest, ExportingToAFileQuotesAndAnEmptySheetIsReported) {
    dialogs.Expect("EMPTY DATASHEET");
    // With no data rows the empty-sheet dialog is the expected outcome.
    ExportDataCommand(ExportSource::WholeDatasheet, true, {});
    AddRow({"1", "1", "2", "", "", "5200.1", "", "", "", "", "", "", "", "a, b"});
    GridCmd.IncludeHeaders = false;
    dialogs.ExpectInput("OPEN FILE FOR EXPORT", Path("out.csv"));
    ExportDataCommand(ExportSource::VisibleColumns, true, {});
    // Python's csv reader shows that "a, b" stays one field; the fifteenth, empty field is a sheet
    // column the row leaves blank.
    EXPECT_EQ(ReadWithPythonCsv(Path("out.csv")),
              QList<QStringList>(
                  {{"1", "1", "2", "", "", "5200.1", "", "", "", "", "", "", "", "a, b", ""}}));
}

TEST_F(GridCommandsTest, CopySpecialTakesTheChosenColumnsInOrder) {
    AddRow({"1", "1", "2", "1234.5", "4.123", "5200.1"});
    AddRow({"2", "1", "2", "1000", "3.9", "4800"});
    AddRow({"3", "1", "2", "900", "3.5", "4400"});
    dialogs.Expect("COPY SPECIAL FINISHED");
    // The five entries are column numbers in output order, 0 meaning none: column 6, then 5; the
    // last row has no line end.
    ASSERT_TRUE(CopySpecial({6, 5, 0, 0, 0}, false, {}));
    EXPECT_EQ(dialogs.clipboard, "5200.1\t4.123\r\n4800\t3.9\r\n4400\t3.5");
    EXPECT_EQ(dialogs.Last().text, "Data successfully copied to clipboard");
    EXPECT_EQ(StoredCopySpecialColumns(), (CopySpecialChoice{6, 5, 0, 0, 0}));
    EXPECT_EQ(settings.values.value("BIVANE Direct/CopySpecialColumn2"), "5");

    // Only the selected region's rows, with a gap in the lists.
    dialogs.Expect("COPY SPECIAL FINISHED");
    // The selection spans grid rows 3 to 4, data rows 2 and 3; the zeros are skipped, leaving
    // columns 4 and 1.
    ASSERT_TRUE(CopySpecial({0, 4, 0, 1, 0}, true, {3, 9, 4, 2}));
    EXPECT_EQ(dialogs.clipboard, "1000\t2\r\n900\t3");

    dialogs.Expect("NO DATA COPIED TO CLIPBOARD");
    // A choice with no columns copies nothing and leaves the stored choice from the previous copy
    // unchanged.
    EXPECT_FALSE(CopySpecial({0, 0, 0, 0, 0}, false, {}));
    EXPECT_EQ(dialogs.Last().text, "No columns were selected for copying.");
    EXPECT_EQ(StoredCopySpecialColumns(), (CopySpecialChoice{0, 4, 0, 1, 0}));
}

TEST_F(GridCommandsTest, CopySpecialDescribesTheSelectedRows) {
    for (int n = 1; n <= 4; ++n) AddRow({QString::number(n)});
    EXPECT_EQ(CopySpecialRowsCaption({}), "(no rows selected)");
    // Rows 0 and 1 are not data rows, so a selection of only them counts as none.
    EXPECT_EQ(CopySpecialRowsCaption({0, 1, 1, 5}), "(no rows selected)");
    EXPECT_EQ(CopySpecialRowsCaption({3, 1, 3, 5}), "Copy selected columns from row 2 only");
    // Grid rows 1 to 5 are cut to the data rows, grid rows 2 to 5, reported as data rows 1 to 4.
    EXPECT_EQ(CopySpecialRowsCaption({5, 1, 1, 1}), "Copy selected columns from rows 1 to 4");
    EXPECT_FALSE(SelectionHasDataRows({}));
    EXPECT_TRUE(SelectionHasDataRows({2, 3, 2, 3}));
    // A stored column beyond the datasheet counts as nothing.
    Param.CopySpecialColumns = {3, 40, 0, 0, 15};
    EXPECT_EQ(StoredCopySpecialColumns(), (CopySpecialChoice{3, 0, 0, 0, 15}));
}

TEST_F(GridCommandsTest, OpenCommandInsistsOnADataFile) {
    ASSERT_TRUE(Param.DataFileName.isEmpty());
    // An empty name with no data file open gets an information message and the dialog again.
    dialogs.ExpectInput("OPEN DATA FILE", QString())
        .Expect("A data file name must be given")
        .ExpectInput("OPEN DATA FILE", Path("new.dat"));
    EXPECT_TRUE(OpenDataFileCommand());
    EXPECT_EQ(Param.DataFileName, Path("new.dat"));
    // A new data file is created holding only the header line.
    EXPECT_EQ(ReadFile("new.dat"), HeaderLine());
    EXPECT_EQ(dialogs.shown[1].style & Mb::IconMask, Mb::Information);

    // With a data file, a cancel keeps it.
    dialogs.ExpectInput("OPEN DATA FILE", QString());
    EXPECT_FALSE(OpenDataFileCommand());
    EXPECT_EQ(dialogs.Last().text, Path("new.dat"));  // the dialog started with the current name
    EXPECT_EQ(Param.DataFileName, Path("new.dat"));
}

// The dialog first starts in the documents folder, made when a new account
// has none yet (a dialog would otherwise start in the working directory).
TEST_F(GridCommandsTest, OpenCommandStartsInTheDocumentsFolder) {
    QTemporaryDir home;
    // HOME points at an empty directory and XDG_CONFIG_HOME is removed, so the documents folder is
    // derived from the new home.
    const QByteArray homeBefore = qgetenv("HOME"), configBefore = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    // With no remembered data directory the dialog has to pick its starting folder itself.
    Data.DataDirectory.clear();
    dialogs.ExpectInput("OPEN DATA FILE", Path("new.dat"));
    const bool opened = OpenDataFileCommand();
    // The environment is restored before any assertion, so a failing check cannot leave it changed
    // for later tests.
    qputenv("HOME", homeBefore);
    if (configBefore.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configBefore);
    EXPECT_TRUE(opened);
    const QString documents = home.filePath("Documents");
    ASSERT_FALSE(dialogs.folders.isEmpty());
    EXPECT_EQ(dialogs.folders.front(), documents);
    EXPECT_TRUE(QFileInfo(documents).isDir());
}

TEST_F(GridCommandsTest, OpenCommandAsksAgainWhenTheFileIsRefused) {
    WriteFile("ro.dat", FiveLines());
    // Owner read only, so opening the file for read and write fails.
    QFile::setPermissions(Path("ro.dat"), QFile::ReadOwner);
    dialogs.ExpectInput("OPEN DATA FILE", Path("ro.dat"))
        .Expect("FILE NOT AVAILABLE FOR READ/WRITE")
        .ExpectInput("OPEN DATA FILE", Path("ok.dat"));
    // The scripted answers only name files, so ok.dat must exist before the command runs.
    WriteFile("ok.dat", FiveLines());
    EXPECT_TRUE(OpenDataFileCommand());
    EXPECT_EQ(Param.DataFileName, Path("ok.dat"));
    EXPECT_EQ(DataRowCount(), 5);

    // A refused file with a data file open keeps the one that is open.
    dialogs.ExpectInput("OPEN DATA FILE", Path("ro.dat"))
        .Expect("FILE NOT AVAILABLE FOR READ/WRITE");
    // With ok.dat open, a refused file ends the command without asking again.
    EXPECT_FALSE(OpenDataFileCommand());
    EXPECT_EQ(Param.DataFileName, Path("ok.dat"));
    EXPECT_EQ(DataRowCount(), 5);
}

}  // namespace

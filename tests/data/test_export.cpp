// The datasheet leaving the program: clipboard, file, and the save-as route.

#include <gtest/gtest.h>

#include "data/DataFile.h"
#include "data/DataFixture.h"
#include "data/DataGlobals.h"
#include "data/Export.h"
#include "params/SafeFile.h"
#include "params/Parameters.h"

namespace {

// Each test starts from data.dat loaded through file2grd, plus two data rows. The first row's
// comment contains a comma, which tests quoting.
class ExportTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        ASSERT_TRUE(file2grd(Path("data.dat")));
        AddRow({"1", "1", "2", "1234.5", "4.1", "5200", "100", "12.5", "60.2", "60", "12.34",
                "24/05/17", "13:45:10", "bad, fiber", "p"});
        AddRow({"2", "1", "3", "1300", "4.3", "5400", "100", "12.5", "60.2", "60", "13.1",
                "24/05/17", "13:47:00", "", "p"});
    }
};

// With column 11 hidden, a row has 14 fields instead of the whole sheet's 15. The comment
// therefore moves from index 13 to index 12, and the "12.34" in column 11 is gone.
TEST_F(ExportTest, ClipboardGetsTabsWithoutQuotesAndLeavesHiddenColumnsOut) {
    Data.grdResults.SetColWidth(11, 0);  // "t (s)" hidden
    ASSERT_TRUE(ExportGrid(ExportSource::VisibleColumns, "\t", true, false, true));
    const QStringList lines = dialogs.clipboard.split("\r\n");
    ASSERT_EQ(lines.size(), 4);  // header, two rows, and the end of the last line
    EXPECT_FALSE(lines[0].contains("t (s)"));
    EXPECT_EQ(lines[1].split('\t').size(), 14);
    EXPECT_EQ(lines[1].split('\t')[12], "bad, fiber");
    EXPECT_FALSE(lines[1].contains("12.34"));

    ASSERT_TRUE(ExportGrid(ExportSource::WholeDatasheet, "\t", false, false, true));
    EXPECT_EQ(dialogs.clipboard.split("\r\n")[0].split('\t').size(), 15);
}

// The data sits in rows 2 and 3, and columns 5 and 6 hold "e (%)" and "s (MPa)". Each line, the
// last one included, ends in "\r\n".
TEST_F(ExportTest, SelectedCellsGiveTheirRectangle) {
    GridSelection selection{3, 6, 2, 5};  // any corner order
    EXPECT_EQ(ExportText(ExportSource::SelectedCells, "\t", true, selection),
              "e (%)\ts (MPa)\r\n4.1\t5200\r\n4.3\t5400\r\n");
    // The header row selected does not make the column numbers exported.
    selection = {0, 1, 2, 1};
    // Rows 0 and 1 are the header and index rows, so only row 2 adds its column-1 value "1".
    EXPECT_EQ(ExportText(ExportSource::SelectedCells, ",", false, selection), "1\r\n");
}

// The file is read back by a standard CSV parser, so the quoted "bad, fiber" must come back as one
// field.
TEST_F(ExportTest, AFileGetsQuotedCellsAndAFailureIsReported) {
    dialogs.ExpectInput("OPEN FILE FOR EXPORT", Path("out.csv"));
    ASSERT_TRUE(ExportGrid(ExportSource::WholeDatasheet, ",", false, false, true));
    const QList<QStringList> rows = ReadWithPythonCsv(Path("out.csv"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][13], "bad, fiber");
    EXPECT_EQ(Param.DataFileName, Path("data.dat"));  // an export is not a save-as

    // Only the new-file write fails. ExportGrid then returns false and shows the error dialog. The
    // earlier out.csv stays readable, and the hook is cleared so later steps work normally.
    SafeFiles.FailFileStep = [](FileStep step) { return step == FileStep::NewWrite; };
    dialogs.ExpectInput("OPEN FILE FOR EXPORT", Path("out.csv"))
        .Expect("ERROR WRITING EXPORT FILE");
    EXPECT_FALSE(ExportGrid(ExportSource::WholeDatasheet, ",", true, false, true));
    SafeFiles.FailFileStep = nullptr;
    EXPECT_EQ(dialogs.Last().text,
              "Error 57: Device I/O error\rencountered while exporting data to file.");
    EXPECT_EQ(ReadWithPythonCsv(Path("out.csv")).size(), 2);  // the earlier export intact
}

TEST_F(ExportTest, AnEmptyDatasheetHasNothingToExport) {
    // Two rows leave only the header and index rows, so there is no data row.
    Data.grdResults.SetRows(2);
    dialogs.Expect("EMPTY DATASHEET");
    EXPECT_FALSE(ExportGrid(ExportSource::WholeDatasheet, "\t", true, false, true));
    EXPECT_EQ(dialogs.Last().text, "No data to export!");
    // A save-as of an empty datasheet still writes its header.
    dialogs.ExpectInput("SAVE DATASHEET AS", Path("empty.dat"));
    EXPECT_TRUE(SaveDatasheetAs(false));
    EXPECT_EQ(ReadFile("empty.dat"), HeaderLine());
}

}  // namespace

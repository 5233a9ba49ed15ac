// The datasheet's layout, column widths and row bookkeeping.

#include <gtest/gtest.h>

#include "data/DataFixture.h"
#include "data/DataGlobals.h"
#include "data/Datasheet.h"
#include "program/DatasheetLayout.h"
#include "data/DatasheetView.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"

namespace {

using DatasheetTest = DataFixture;

const char* const kDefaultWidths =
    "500,500,300,600,600,800,800,800,800,900,800,800,800,800,2000,2000";

// Row 0 holds the column headers and row 1 holds each column's own index. Every fixed cell is
// centred, and data cells are right-aligned except columns 14 and 15, the comment and parameter
// columns, which are left-aligned.
TEST_F(DatasheetTest, SetsUpTheBendDatasheet) {
    const DatasheetGrid& grid = Data.grdResults;
    EXPECT_EQ(Data.NumCols, 16);
    EXPECT_EQ(Data.CommentCol, 14);
    EXPECT_EQ(Data.ParamCol, 15);
    EXPECT_EQ(Data.DateCol, 12);
    EXPECT_EQ(Data.NumCheckedCols, 13);
    ASSERT_EQ(grid.Rows(), 2);
    ASSERT_EQ(grid.Cols(), 16);
    EXPECT_EQ(grid.TextMatrix(0, 4), QString::fromUtf8("d (µm)"));
    EXPECT_EQ(grid.TextMatrix(0, 10), "s. nom");  // stored trimmed
    EXPECT_EQ(grid.TextMatrix(0, 15), "df dc zo ga Eo Ea go/v start");
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(grid.TextMatrix(1, c), QString::number(c));
        EXPECT_EQ(grid.FixedAlignment(c), CellAlign::Centre);
        EXPECT_EQ(grid.ColAlignment(c), c >= 14 ? CellAlign::Left : CellAlign::Right);
    }
    EXPECT_EQ(ColWidthsString(), kDefaultWidths);
}

// A stored width of 0 is kept as given and hides that column, here column 14. A string with only
// two widths for sixteen columns brings up the "Reseting GridColWidths" dialog. Both
// Param.GridColWidths and the grid then fall back to kDefaultWidths.
TEST_F(DatasheetTest, StoredWidthsAreUsedAndAWrongCountIsReset) {
    Param.GridColWidths = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,0,16";
    InitDatasheet();
    EXPECT_EQ(ColWidthsString(), "1,2,3,4,5,6,7,8,9,10,11,12,13,14,0,16");
    EXPECT_TRUE(Data.grdResults.ColHidden(14));

    Param.GridColWidths = "500,500";
    dialogs.Expect("Reseting GridColWidths");
    InitDatasheet();
    EXPECT_EQ(Param.GridColWidths, kDefaultWidths);
    EXPECT_EQ(ColWidthsString(), kDefaultWidths);
}

// ColWidthsString gives an empty string, not a partial list, once the grid has fewer columns than
// Data.NumCols.
TEST_F(DatasheetTest, ColumnWidthsAreEmptyWithoutTheFullGrid) {
    Data.grdResults.SetCols(3);
    EXPECT_EQ(ColWidthsString(), "");
}

// Each program kind must agree in four places: its layout's column count, Data.NumCols, the number
// of stored widths, and one field fewer than that in the layout's header text. Its comment and
// date headers must also land where CommentCol and DateCol point.
TEST_F(DatasheetTest, EveryProgramTypeHasALayoutMatchingItsStoredWidths) {
    for (ProgramKind kind : {ProgramKind::BivaneDirect, ProgramKind::BivanePro,
                             ProgramKind::BivaneVantor, ProgramKind::Kortel, ProgramKind::Mavek,
                             ProgramKind::Draxo, ProgramKind::Quillo, ProgramKind::Wendo}) {
        StartAs(kind);
        LoadParameters();
        InitDatasheet();  // a wrong count would show "Reseting GridColWidths"
        const DatasheetLayout& layout = CurrentDatasheetLayout();
        EXPECT_EQ(DatasheetColumnCount(), Data.NumCols);
        EXPECT_EQ(Param.GridColWidths.split(',').size(), Data.NumCols);
        EXPECT_EQ(layout.HeaderText.split(',').size(), Data.NumCols - 1);
        EXPECT_EQ(Data.grdResults.TextMatrix(0, Data.CommentCol), "comments");
        EXPECT_EQ(Data.grdResults.TextMatrix(0, Data.DateCol), "date");
    }
}

// Measures ten twips per character.
class RulerView : public DatasheetView {
public:
    // A fixed ten twips per character makes every fitted width easy to work out, for example 15
    // characters give 150 twips.
    int TextWidthTwips(const QString& text) override { return int(text.size()) * 10; }
};

// AddRow fills columns from 1 onward, so its 14th value lands in column 14. That value has 2000
// characters, or 20000 twips, which is why the cap of 10000 shows up there.
TEST_F(DatasheetTest, FitColumnsWidensHiddenStaysAndForceFits) {
    RulerView view;
    DatasheetGrid& grid = Data.grdResults;
    grid.SetView(&view);
    AddRow({"1", "", "", "", "", "", "", "", "", "", "", "", "", QString(2000, 'x')});
    grid.SetColWidth(1, 5000);
    grid.SetColWidth(3, 0);
    // With -1, FitColumns works across the columns, and column 14 is fitted along with the rest.
    // Without force a column only grows, so column 1 keeps its 5000.
    FitColumns(-1, false);
    EXPECT_EQ(grid.ColWidth(1), 5000);    // never narrowed without force
    EXPECT_EQ(grid.ColWidth(3), 0);       // hidden stays hidden
    EXPECT_EQ(grid.ColWidth(14), 10000);  // at most 10000
    // Forcing column 1 lets it shrink to its widest text plus 100. All three of its cells are one
    // character, so the width is 100 + 10 = 110.
    FitColumns(1, true);
    EXPECT_EQ(grid.ColWidth(1), 100 + 10);  // "N", "1" and "1": one character
    EXPECT_EQ(grid.ColWidth(2), 300);       // only the column asked for
    // A new row widens what it needs and nothing else.
    const int row = AddRow({"123456789012345", "", "x"});
    // The value "123456789012345" has 15 characters, giving 100 + 150 = 250 for column 1. Column 3
    // holds "x" but stays hidden at 0, and the empty column 2 keeps its default 300.
    FitColumnsToRow(row);
    EXPECT_EQ(grid.ColWidth(1), 100 + 150);
    EXPECT_EQ(grid.ColWidth(3), 0);
    EXPECT_EQ(grid.ColWidth(2), 300);
}

TEST_F(DatasheetTest, RemovingALineClosesTheGapInTheNumbering) {
    for (int n = 1; n <= 5; ++n) AddRow({QString::number(n)});
    // Sorted in reverse: line numbers, not grid rows, name the lines.
    Data.grdResults.SortDataRows([](int a, int b) { return a > b; });
    EXPECT_EQ(FindLineRow(5), 2);
    ASSERT_TRUE(RemoveDataLine(3));
    // Asking to remove a line number that does not exist returns false and changes nothing.
    EXPECT_FALSE(RemoveDataLine(9));
    EXPECT_EQ(DataRowCount(), 4);
    QStringList lineAndN;
    for (int r = 2; r < Data.grdResults.Rows(); ++r)
        lineAndN << Data.grdResults.TextMatrix(r, 0) + ":" + Data.grdResults.TextMatrix(r, 1);
    EXPECT_EQ(lineAndN, QStringList({"4:5", "3:4", "2:2", "1:1"}));
}

// A NUL character stored in a cell reads back as U+FFFD. A cell never set, even one past the last
// column, reads as empty. After SetCols(4), RowCells returns just four cells.
TEST_F(DatasheetTest, GridKeepsCellsWithAnyText) {
    DatasheetGrid& grid = Data.grdResults;
    const int row = grid.AddRow();
    grid.SetTextMatrix(row, 5, QString("a") + QChar(0) + "b");
    grid.SetTextMatrix(row, 2, "two");
    EXPECT_EQ(grid.TextMatrix(row, 5), QString("a") + QChar(0xFFFD) + "b");
    EXPECT_EQ(grid.TextMatrix(row, 2), "two");
    EXPECT_EQ(grid.TextMatrix(row, 15), "");
    EXPECT_EQ(grid.TextMatrix(row, 99), "");
    EXPECT_FALSE(grid.RowIsBlank(row));
    grid.SetCols(4);
    EXPECT_EQ(grid.RowCells(row), QStringList({"", "", "two", ""}));
}

}  // namespace

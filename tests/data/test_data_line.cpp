// Splitting data lines and making lines from grid rows.

#include <gtest/gtest.h>

#include "data/DataFixture.h"
#include "data/DataGlobals.h"
#include "data/DataLine.h"

namespace {

class DataLineTest : public DataFixture {
protected:
    // Fields 1..NumCols-1 after ParseDataLine.
    QStringList Parsed(const QString& line) {
        EXPECT_TRUE(ParseDataLine(line));
        QStringList fields;
        for (int c = 1; c < Data.NumCols; ++c) fields << Data.Fields[size_t(c)];
        return fields;
    }
    static QStringList Padded(QStringList fields) {
        while (fields.size() < 15) fields << QString();
        return fields;
    }
};

TEST_F(DataLineTest, SplitsQuotedEmptyAndBlankFieldsIntoTheirColumns) {
    struct Case {
        const char* line;
        QStringList fields;
    } cases[] = {
        {"1,2,3", {"1", "2", "3"}},
        {" 1 ,  2,3  ", {"1", "2", "3"}},
        {"1,,3", {"1", "", "3"}},
        // An empty field after a quoted one keeps its column.
        {"\"a,b\",,c", {"a,b", "", "c"}},
        {"\"a,b\",,,d", {"a,b", "", "", "d"}},
        // ... and so does one at the end of the line.
        {"a,\"b\",", {"a", "b", ""}},
        {"\"say \"\"hi\"\", then go\",x", {"say \"hi\", then go", "x"}},
        // A cell that begins with a quote.
        {"\"\"\"hi\"\" there\",x", {"\"hi\" there", "x"}},
        {"\"\"\"\",x", {"\"", "x"}},
        {"\"\",x", {"", "x"}},
        // Text that happens to look like a marker is just text.
        {"!@#$%^&*(),x", {"!@#$%^&*()", "x"}},
        // A doubled quote inside an unquoted field stands for one quote.
        {"a\"\"b,x", {"a\"b", "x"}},
        // Text between a closing quote and the comma stays with its field.
        {"\"ab\"cd,x", {"abcd", "x"}},
        {"\"open, never closed", {"open, never closed"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parsed(QString::fromUtf8(c.line)), Padded(c.fields)) << c.line;
}

TEST_F(DataLineTest, CountsDoubtfulItems) {
    struct Case {
        const char* line;
        int doubtful;
    } cases[] = {
        {"1,1,2,1234.5,4.1,5200,100,12.5,60.2,60,12.34,24/05/17,13:45:10,c,p", 0},
        // Automatic mode writes "loop:index" in the index column.
        {"1,3:75,2,1234.5,4.1,5200,100,12.5,60.2,60,12.34,2024/05/17,1:45 PM,c,p", 0},
        {"1,1,2,1e3,-.5,+5.,100,12.5,60.2,60,12.34,24-05-17,13:45,,", 0},
        {"x,1,2,1234.5,4.1,5200,100,12.5,60.2,60,12.34,24/05/17,13:45:10,c,p", 1},
        {"1,1,2,1234.5,4.1,5200,100,12.5,60.2,60,12.34,24/13/45,25:61:00,c,p", 2},
        {"1,2,3", 1},                                                    // short
        {"1,1,2,3,4,5,6,7,8,9,10,24/05/17,13:45:10,c,p,extra,more", 1},  // too long
        {"1,1,2,3,4,5,6,7,8,9,10,24/05/17,13:45:10,c,\"p,q", 1},         // unterminated quote
        {"a,b,c,d,e,f,g,h,i,j,k,l,m,n,o", 13},
    };
    for (const Case& c : cases) {
        Data.CorruptCount = 0;
        ASSERT_TRUE(ParseDataLine(QString::fromUtf8(c.line)));
        EXPECT_EQ(Data.CorruptCount, c.doubtful) << c.line;
    }
}

TEST_F(DataLineTest, ReadsAtMostTheDatasheetsColumns) {
    QStringList many;
    for (int i = 1; i <= 25; ++i) many << QString::number(i);
    Data.CorruptCount = 0;
    EXPECT_EQ(Parsed(many.join(u',')), many.mid(0, 15));
    EXPECT_EQ(Data.CorruptCount, 1);
}

TEST_F(DataLineTest, RowToLineQuotesOnlyForTheComma) {
    const int row = AddRow({"1", "", "3", "a, \"b\"", " padded "});
    EXPECT_EQ(RowToLine(row, ","), "1,,3,\"a, \"\"b\"\"\", padded ,,,,,,,,,,");
    EXPECT_EQ(RowToLine(row, "\t"), "1\t\t3\ta, \"b\"\t padded \t\t\t\t\t\t\t\t\t\t");
    EXPECT_EQ(RowToLine(row, ", "), "1, , 3, a, \"b\",  padded , , , , , , , , , , ");
    // A line break in a cell would split the row in two.
    Data.grdResults.SetTextMatrix(row, Data.CommentCol, "two\r\nlines");
    EXPECT_TRUE(RowToLine(row, ",").contains("two  lines"));
}

TEST_F(DataLineTest, PutFieldsInRowNumbersTheRow) {
    ASSERT_TRUE(ParseDataLine("5,a,b"));
    Data.grdResults.SetRows(5);
    PutFieldsInRow(4);
    EXPECT_EQ(Data.grdResults.TextMatrix(4, 0), "3");
    EXPECT_EQ(Data.grdResults.TextMatrix(4, 2), "a");
    PutFieldsInRow(0);
    EXPECT_EQ(Data.grdResults.TextMatrix(0, 0), "");
}

TEST_F(DataLineTest, FileLineMatchesRowToLine) {
    const int row = AddRow({"7", "3:4", "", "x,y", "\"q\"", "µ", "é €"});
    QByteArray line;
    AppendFileLine(row, line);
    EXPECT_EQ(QString::fromLatin1(line.chopped(2)).size(), RowToLine(row, ",").size());
    EXPECT_TRUE(line.endsWith("\r\n"));
    EXPECT_EQ(line, QByteArray("7,3:4,,\"x,y\",\"\"\"q\"\"\",\xB5,\xE9 \x80,,,,,,,,\r\n"));
}

}  // namespace

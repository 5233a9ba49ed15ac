// The servo's fixed-buffer texts: numbers exactly as FormatFixed writes them,
// and the information box's header and bounded log.

#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "params/NumberFormat.h"
#include "params/Utilities.h"
#include "tension/ServoText.h"

namespace {

// A fresh FixedLine for each call, so the returned text holds only this one number; the view is
// copied into a std::string before the line goes out of scope.
std::string WrittenFixed(double value, int width, int decimals) {
    FixedLine line;
    line.AppendFixed(value, width, decimals);
    return std::string(line.View());
}

}  // namespace

// Every value is paired with every layout (18 × 5 = 90 comparisons). The values include halves in
// decimal that are not exact in binary (2.675, -0.125, 99.995), negatives that round to zero
// (-0.004, -1e-20), numbers far wider than the width, and binary sums such as 0.1 + 0.2. The
// layouts include widths narrower than the text and zero decimals.
TEST(ServoText, FixedNumbersMatchTheProgramsFormatter) {
    const double values[] = {0,      1.2,    -1.2,           2.675,     -0.125,    0.005,
                             -0.004, 99.995, -99.995,        0.0375,    12345.678, -10000,
                             1e-20,  -1e-20, 123456789012.5, 0.1 + 0.2, 9.9999,    1.0 / 3};
    const int layouts[][2] = {{4, 2}, {5, 2}, {6, 3}, {1, 3}, {1, 0}};
    for (const double v : values) {
        for (const auto& layout : layouts) {
            // 17 significant digits name the exact double that failed, not a rounded look-alike.
            SCOPED_TRACE(QString("%1 width %2 decimals %3")
                             .arg(v, 0, 'g', 17)
                             .arg(layout[0])
                             .arg(layout[1])
                             .toStdString());
            EXPECT_EQ(WrittenFixed(v, layout[0], layout[1]),
                      FormatFixed(v, layout[0], layout[1]).toStdString());
        }
    }
}

TEST(ServoText, SignedFactorMatchesItsPattern) {
    for (const double v : {1.0, 3.0, 1.0 / 3, 1.99951, 0.0}) {
        FixedLine line;
        line.AppendSigned3(v);
        EXPECT_EQ(std::string(line.View()),
                  FormatNumber(v, QStringLiteral("+0.000;-0.000")).toStdString());
    }
}

// 100 appends of three characters offer 300 characters. The view must stop at exactly kCapacity
// and not grow past it.
TEST(ServoText, LineIsCutAtItsCapacity) {
    FixedLine line;
    for (int i = 0; i < 100; ++i) line.Append("abc");
    EXPECT_EQ(line.View().size(), FixedLine::kCapacity);
}

// Text is the header followed by the log, each line ending in CR LF. DropFirstLine takes the
// oldest log line, never the header. ClearLog empties only the log, and dropping from an empty log
// changes nothing.
TEST(ServoText, InfoKeepsHeaderAndDropsOldestLine) {
    ServoInfoText info;
    info.SetHeader("Kp 1.20");
    EXPECT_EQ(info.Text(), "Kp 1.20\r\n");
    info.AppendLine("one");
    info.AppendLine("two");
    EXPECT_EQ(info.Log(), "one\r\ntwo\r\n");
    info.DropFirstLine();
    info.AppendLine("three");
    EXPECT_EQ(info.Text(), "Kp 1.20\r\ntwo\r\nthree\r\n");
    info.ClearLog();
    EXPECT_EQ(info.Text(), "Kp 1.20\r\n");
    info.DropFirstLine();  // nothing to drop
    EXPECT_EQ(info.Text(), "Kp 1.20\r\n");
}

// Each line is 50 characters over the line capacity, and three times kMaxLogLines appends force
// old lines out. The header must still open the text, and the newest line must end it, cut to
// kCapacity characters.
TEST(ServoText, InfoNeverOverflowsWithLongLines) {
    ServoInfoText info;
    info.SetHeader("H");
    const std::string longLine(FixedLine::kCapacity + 50, 'x');
    for (int i = 0; i < 3 * ServoInfoText::kMaxLogLines; ++i) info.AppendLine(longLine);
    // Each line is cut to the line capacity, and the oldest give way.
    EXPECT_TRUE(info.Text().starts_with("H\r\n"));
    EXPECT_TRUE(info.Text().ends_with(std::string(FixedLine::kCapacity, 'x') + "\r\n"));
}

/*
 * Tests ParseStrengthData and TakeSnapshot on datasheets built in memory as Windows-1252 bytes
 * with CR LF, or as UTF-8 with LF. The header line alone picks the layout: the bend header with "
 * s. nom" gives Bend, the same header without it gives ProofBend, and the header with "nom rate"
 * gives Tension. Each data row is checked for its numbers, its rate kind, its set-rate text, its
 * effective rate and the reason left in `why` when a cell fails. The snapshot test writes a file,
 * reads it back through TakeSnapshot and checks the bytes, size, absolute path, hash and last row.
 */
#include "analysis/StrengthData.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Files as the program writes them: Windows-1252 ("µ" is the byte 0xB5)
// with CR LF.
QByteArray StrengthDataLatin1(const char* utf8) {
    // toLatin1 writes each character as one byte, so "µ" becomes 0xB5 and "±" becomes 0xB1, which
    // are the same bytes in Windows-1252.
    return QString::fromUtf8(utf8).toLatin1();
}

// The " s. nom" column is what tells this header apart from the proof tester's. The last column
// keeps the space-separated parameters as one cell.
const char* const kStrengthDataBendHeader =
    "N,i,g,d (µm),e (%),s (MPa),v (µm/s),e. (%/min),s. (MPa/s), s. nom,t (s),date,time,"
    "comments,df dc zo ga Eo Ea go/v start\r\n";

// Holds four rows, each with a different trait: a quoted comment, a row after skipped lines, a
// static test, and a stress cell that is text.
QByteArray StrengthDataBendFile() {
    QByteArray b = StrengthDataLatin1(kStrengthDataBendHeader);
    // The comment is quoted because it contains a comma. It must stay a single cell, and it is
    // read back without the quotes.
    b += "1,1:1,1,1200.5,5.123,5432.1,100.0,12.345,123.45,234.56,12.34,24/05/01,10:00:00,"
         "\"lot A, spool 2\",125 250 350 90 72 3 100 24/05/01 10:00:00\r\n";
    b += "; a comment line\r\n\r\n";
    b += "2,1:2,2,1210.5,5.2,5500.7,1000.0,12.3,1234.5,2345.6,1.2,24/05/01,10:01:00,,"
         "125 250 350 90 72 3 1000 24/05/01 10:01:00\r\n";
    // A static test: no speed at the break, the start gap in the parameters.
    b += "3,3,3,1300,4.9,5100,0,0,0,0,600,24/05/01,10:20:00,hold,"
         "125 250 350 90 72 3 4000 24/05/01 10:10:00\r\n";
    // A text where the stress stands.
    b += "4,4,4,1300,4.9,broken,100.0,12.3,123.4,230.1,12.0,24/05/01,10:30:00,,"
         "125 250 350 90 72 3 100 24/05/01 10:29:00\r\n";
    return b;
}

// The effective rate must come from "s. nom" (234.56), not from "s. (MPa/s)" (123.45). The
// set-rate text pairs the "v (µm/s)" value with that column's unit.
TEST(StrengthData, ReadsABendFileInWindows1252) {
    QString error;
    const auto data = Analysis::ParseStrengthData(StrengthDataBendFile(), &error);
    ASSERT_TRUE(data) << error.toStdString();
    EXPECT_EQ(data->layout, Analysis::FileLayout::Bend);
    ASSERT_EQ(data->rows.size(), 4u);

    const Analysis::StrengthRow& first = data->rows[0];
    EXPECT_EQ(first.line, 1);
    EXPECT_EQ(first.fileLine, 2);
    EXPECT_DOUBLE_EQ(first.stress.value(), 5432.1);
    EXPECT_DOUBLE_EQ(first.strain.value(), 5.123);
    EXPECT_EQ(first.rateKind, Analysis::RateKind::BendSpeed);
    EXPECT_DOUBLE_EQ(first.setRate.value(), 100);
    EXPECT_EQ(first.setRateText, QString::fromUtf8("100 µm/s"));
    EXPECT_DOUBLE_EQ(first.effectiveRate.value(), 234.56);
    EXPECT_EQ(first.comment, QStringLiteral("lot A, spool 2"));
    EXPECT_EQ(first.date, QStringLiteral("24/05/01"));
    EXPECT_EQ(first.time, QStringLiteral("10:00:00"));
    EXPECT_EQ(first.parameters, QStringLiteral("125 250 350 90 72 3 100 24/05/01 10:00:00"));
    EXPECT_TRUE(first.why.isEmpty()) << first.why.toStdString();

    const Analysis::StrengthRow& second = data->rows[1];
    EXPECT_EQ(second.fileLine, 5);  // after a comment line and an empty one
    EXPECT_DOUBLE_EQ(second.setRate.value(), 1000);

    const Analysis::StrengthRow& held = data->rows[2];
    // A speed of 0 means no set rate and rate kind None, shown as "static". The effective rate is
    // also dropped, although the "s. nom" cell reads 0.
    EXPECT_FALSE(held.setRate);
    EXPECT_EQ(held.rateKind, Analysis::RateKind::None);
    EXPECT_EQ(held.setRateText, QStringLiteral("static"));
    EXPECT_FALSE(held.effectiveRate);

    const Analysis::StrengthRow& broken = data->rows[3];
    // A failed cell only empties its own field. The row stays in the result (four rows in all),
    // strain is still read, and `why` names the column by its header.
    EXPECT_FALSE(broken.stress);
    EXPECT_DOUBLE_EQ(broken.strain.value(), 4.9);
    EXPECT_EQ(broken.why, QStringLiteral("s (MPa) is not a number"));
}

// The same header as the bend layout but without "s. nom", in UTF-8 where "µ" is two bytes and
// lines end in LF alone. It must still be recognised, as ProofBend.
TEST(StrengthData, ReadsAUtf8FileAndTheProofTesterLayout) {
    QByteArray b(
        "N,i,g,d (µm),e (%),s (MPa),v (µm/s),e. (%/min),s. (MPa/s),t (s),date,time,comments,"
        "df dc zo ga Eo Ea go/v start\n"
        "7,7,7,1200,5,5400,50.0,1,100,1,24/05/01,10:00:00,x,125 250 350 90 72 3 50 24/05/01 "
        "10:00:00\n");
    QString error;
    const auto data = Analysis::ParseStrengthData(b, &error);
    ASSERT_TRUE(data) << error.toStdString();
    EXPECT_EQ(data->layout, Analysis::FileLayout::ProofBend);
    ASSERT_EQ(data->rows.size(), 1u);
    EXPECT_DOUBLE_EQ(data->rows[0].setRate.value(), 50);
    EXPECT_EQ(data->rows[0].setRateText, QString::fromUtf8("50 µm/s"));
    EXPECT_FALSE(data->rows[0].effectiveRate);  // no "s. nom" in this layout
}

// In the tension layout the set rate and its kind come from the unit in the "nom rate" text, not
// from the "v (µm/s)" cell. That cell holds 2000 in every row.
TEST(StrengthData, ReadsTheTensionRates) {
    QByteArray b = StrengthDataLatin1(
        "N,Lt (N),Lf (N),s (MPa),e (%),nom rate,v (µm/s),±,e. (%/min),±,s. (MPa/s),±,t (s),"
        "date,time,comments,df GL EA Eo Ea Preload start\r\n");
    // Builds rows in which only N, "nom rate" and "s. (MPa/s)" vary. Stress is 4800.5 each time.
    auto row = [&](const char* n, const char* rate, const char* stressRate) {
        b += QByteArray(n) + ",60,61,4800.5,6.1," + StrengthDataLatin1(rate) +
             ",2000,5,10,1," + stressRate + ",2,30,24/05/01,10:00:00,,125 500 0.5 72 3 " +
             "0.5N/100 24/05/01 10:00:00 1.0mm/1.05\r\n";
    };
    row("1", "2000 µm/s", "160.5");
    row("2", "50 MPa/s", "49.9");
    row("3", "5 %/min", "60");
    row("4", "2 N", "0");
    row("5", "", "0");
    row("6", "fast", "0");
    QString error;
    const auto data = Analysis::ParseStrengthData(b, &error);
    ASSERT_TRUE(data) << error.toStdString();
    EXPECT_EQ(data->layout, Analysis::FileLayout::Tension);
    ASSERT_EQ(data->rows.size(), 6u);

    struct Expected {
        Analysis::RateKind kind;
        std::optional<double> rate;
        const char* text;
        std::optional<double> effective;
    };
    using K = Analysis::RateKind;
    // Each effective rate equals the row's "s. (MPa/s)" cell, whatever the rate kind. A force unit
    // ("2 N") or an empty cell reads as static. Text with no unit ("fast") leaves the set-rate
    // text empty and sets `why`.
    const Expected expected[] = {{K::TensionSpeed, 2000, "2000 µm/s", 160.5},
                                 {K::StressRate, 50, "50 MPa/s", 49.9},
                                 {K::StrainRate, 5, "5 %/min", 60},
                                 {K::None, std::nullopt, "static", std::nullopt},
                                 {K::None, std::nullopt, "static", std::nullopt},
                                 {K::None, std::nullopt, "", std::nullopt}};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const Analysis::StrengthRow& r = data->rows[i];
        EXPECT_EQ(r.rateKind, expected[i].kind);
        EXPECT_EQ(r.setRate, expected[i].rate);
        EXPECT_EQ(r.setRateText, QString::fromUtf8(expected[i].text));
        EXPECT_EQ(r.effectiveRate, expected[i].effective);
        EXPECT_DOUBLE_EQ(r.stress.value(), 4800.5);
    }
    EXPECT_EQ(data->rows[5].why, QStringLiteral("nom rate is not a rate"));
}

// Both an empty file and a file of only comments and blank lines give the same "empty" message.
// Only the start of each message is checked, so more detail may follow it.
TEST(StrengthData, RefusesWhatIsNoBendOrTensionDatasheet) {
    const struct {
        const char* name;
        QByteArray bytes;
        const char* errorStart;
    } cases[] = {
        {"empty", QByteArray(), "The file is empty"},
        {"only comments", QByteArray("; nothing\r\n\r\n"), "The file is empty"},
        {"strip pullout",
         StrengthDataLatin1("N,max (N),mean (N),std dev,v (µm/s),v (mm/min),L (mm),date,time,"
                            "comments,[from-to]% min\r\n1,2,1.5,0.1,100,6,10,24/05/01,10:00:00,,"
                            "[10-90]% 1\r\n"),
         "The file is not a bend or tension datasheet"},
        {"header only", StrengthDataLatin1(kStrengthDataBendHeader),
         "The file has a header but no data rows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(Analysis::ParseStrengthData(c.bytes, &error));
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.errorStart))) << error.toStdString();
    }
}

TEST(StrengthData, SnapshotHashesTheBytesItRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("r.csv");
    // An extra CR LF puts a blank line at the end, so lastRow must skip it to reach row 4 and drop
    // that row's CR.
    const QByteArray bytes = StrengthDataBendFile() + "\r\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString error;
    const auto s = Analysis::TakeSnapshot(path, &error);
    ASSERT_TRUE(s) << error.toStdString();
    EXPECT_EQ(s->bytes, bytes);
    EXPECT_EQ(s->size, bytes.size());
    EXPECT_EQ(s->path, QDir(dir.path()).absoluteFilePath("r.csv"));
    // The digest is given as hex text, 64 characters for 32 bytes.
    EXPECT_EQ(s->sha256.size(), 64);
    EXPECT_TRUE(s->lastRow.startsWith(QStringLiteral("4,4,4,1300,4.9,broken")));
    EXPECT_FALSE(s->lastRow.endsWith(u'\r'));
    EXPECT_TRUE(s->modified.isValid());
    // The file is left as it was.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);

    // The published SHA-256 of "abc".
    const QString abcPath = dir.filePath("abc.csv");
    {
        QFile abc(abcPath);
        ASSERT_TRUE(abc.open(QIODevice::WriteOnly));
        abc.write("abc");
    }
    const auto abc = Analysis::TakeSnapshot(abcPath, &error);
    ASSERT_TRUE(abc);
    EXPECT_EQ(abc->sha256,
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));

    // Snapshotting a file that does not exist fails, and its error message names that file.
    EXPECT_FALSE(Analysis::TakeSnapshot(dir.filePath("none.csv"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("none.csv"))) << error.toStdString();
}

}  // namespace

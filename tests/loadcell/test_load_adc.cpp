// Calibration records, their text form and files, conversions, the start-up
// load of the stored calibrations, calibration points and their fit.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "loadcell/LoadAdc.h"
#include "params/NumberText.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "support/ProgramFixture.h"

using namespace loadADC;

namespace {

// A full ten-field record: serial, channel 1, slope, its spread, intercept, its spread, three
// further numbers and a zero of 2.
const QString kGood = "\"LC-1234\",1,35.2,0.05,148.5,0.4,620.1,0.3,12.5,2";

// Builds a record that IsCalibrated accepts. It has a numeric slope and intercept, non-zero
// spreads of 0.01 and 0.2, and the given zero; the serial is S followed by the channel.
CalibrationRecord Calibrated(int channel, double m, double c, double zero = 0) {
    CalibrationRecord r;
    InitCalibrationRecord(r, channel);
    r.serial = "S" + QString::number(channel);
    r.m = QString::number(m);
    r.dm = "0.01";
    r.c = QString::number(c);
    r.dc = "0.2";
    r.zero = QString::number(zero);
    return r;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    // A failed open gives a marker text instead of an empty array, so a missing file cannot
    // compare equal to empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // An ASSERT in a void helper ends only the helper, and the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

class LoadAdcTest : public ProgramFixture {
protected:
    void SetUp() override { StartAs(ProgramKind::Kortel); }
};

TEST_F(LoadAdcTest, FreshRecordAndTextFormRoundTrip) {
    CalibrationRecord r;
    InitCalibrationRecord(r, 2);
    // A fresh record has an empty quoted serial, seven dashed placeholders and an empty zero, and
    // it counts as uncalibrated.
    EXPECT_EQ(CalibrationToText(r), "\"\",2,------,------,------,------,------,------,------,");
    EXPECT_FALSE(IsCalibrated(r));
    EXPECT_EQ(DescribeCalibration(r), "uncalibrated");

    CalibrationRecord back;
    ASSERT_TRUE(TextToCalibration(kGood, back));
    EXPECT_EQ(back.serial, "LC-1234");
    EXPECT_EQ(back.channel, 1);
    EXPECT_EQ(back.m, "35.2");
    EXPECT_EQ(back.zero, "2");
    // Text that has been read in writes back unchanged.
    EXPECT_EQ(CalibrationToText(back), kGood);
}

TEST_F(LoadAdcTest, TextToCalibrationAcceptsOnlyARecordsTextForm) {
    struct Case {
        const char* what;
        QString text;
        bool accepted;
    };
    // Only nine or ten fields with channel 0 to 2 and a numeric slope are accepted. A comma inside
    // the quoted serial adds a field, giving eleven.
    const Case cases[] = {
        {"ten fields", kGood, true},
        {"nine fields, from older versions", "\"A\",0,35,0.1,150,0.2,1,1,1", true},
        {"eight fields", "\"A\",0,35,0.1,150,0.2,1,1", false},
        {"eleven fields", kGood + ",9", false},
        {"channel 3", "\"A\",3,35,0.1,150,0.2,1,1,1", false},
        {"channel -1", "\"A\",-1,35,0.1,150,0.2,1,1,1", false},
        {"channel not a number", "\"A\",x,35,0.1,150,0.2,1,1,1", false},
        {"channel far out of range", "\"A\",1e12,35,0.1,150,0.2,1,1,1", false},
        {"slope not a number", "\"A\",0,abc,0.1,150,0.2,1,1,1", false},
        {"empty", "", false},
        {"binary junk", QString::fromLatin1("\x01\xff\x7f,,\x02"), false},
        {"a comma in the serial splits the record", "\"A,B\",0,35,0.1,150,0.2,1,1,1,0", false},
    };
    // Each case starts from a calibrated record, so a refusal can be checked to leave the record's
    // text unchanged.
    for (const Case& c : cases) {
        CalibrationRecord r = Calibrated(2, 10, 20);
        const QString before = CalibrationToText(r);
        EXPECT_EQ(TextToCalibration(c.text, r), c.accepted) << c.what;
        if (!c.accepted) {
            EXPECT_EQ(CalibrationToText(r), before)
                << c.what << ": refused text changed the record";
        }
    }
    CalibrationRecord nine;
    ASSERT_TRUE(TextToCalibration("\"A\",0,35,0.1,150,0.2,1,1,1", nine));
    // Nine fields are read as a record without a zero, and the zero becomes 0.
    EXPECT_EQ(nine.zero, "0");
}

// A record converts signals only with a numeric slope and a numeric, non-zero
// spread of it; beyond that, a slope of 0 (the conversion divides by it) and
// an intercept that is no number (the conversion subtracts it) would give no
// load at all, so such damaged records count as uncalibrated too.
TEST_F(LoadAdcTest, CalibratedOnlyWithAUsableSlopeAndSpread) {
    struct Case {
        const char* name;
        QString m, dm, c;
        bool calibrated;
    };
    const Case cases[] = {
        {"usable", "35", "0.01", "150", true},
        {"negative slope", "-35", "0.01", "150", true},
        {"dm of 0", "35", "0", "150", false},
        {"dm no number", "35", "--", "150", false},
        {"m no number", "------", "0.01", "150", false},
        {"slope of 0", "0", "0.01", "150", false},
        {"intercept no number", "35", "0.01", "junk", false},
        {"intercept as a fresh record has it", "35", "0.01", "------", false},
    };
    // Each case changes some fields of a calibrated record. Every refused record describes itself
    // as uncalibrated.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CalibrationRecord r = Calibrated(0, 35, 150);
        r.m = k.m;
        r.dm = k.dm;
        r.c = k.c;
        EXPECT_EQ(IsCalibrated(r), k.calibrated);
        if (!k.calibrated) {
            EXPECT_EQ(DescribeCalibration(r), "uncalibrated");
        }
    }
}

TEST_F(LoadAdcTest, DescriptionShowsInterceptWithZero) {
    // The intercept shown adds the zero: 150.004 + 2.5 = 152.504, shown as 152.50. The slope is
    // given to three places, and the spreads come from dm and dc.
    CalibrationRecord r = Calibrated(0, 35.12345, 150.004, 2.5);
    r.serial = "LC 7";
    EXPECT_EQ(DescribeCalibration(r),
              "Serial # LC 7:  slope 35.123 \u00B1 0.010 au/N,  intercept 152.50 \u00B1 0.20 au");
}

TEST_F(LoadAdcTest, ConversionsUseTheChannelsRecord) {
    // Signal2Load subtracts the intercept and the zero, then divides by the slope: (510 − 100 −
    // 10) / 40 = 10.
    LoadCell.Records[1] = Calibrated(1, 40, 100, 10);
    Param.ADchannel = 1;
    EXPECT_DOUBLE_EQ(Signal2Load(510, 1), 10);
    EXPECT_EQ(Signal2Load(510, 0), 0) << "channel 0 is not calibrated";
    EXPECT_EQ(Signal2Load(510, 7), 0);
    // Load2Signal works on the selected channel, here channel 1: 40 × 10 + 100 + 10 = 510. In the
    // same way 0.0125 N gives 110.5.
    EXPECT_EQ(Load2Signal(10), 510);
    EXPECT_EQ(Load2Signal(0.0125), 110) << "0.5 au rounds to even";
    EXPECT_EQ(Load2Signal(1e9), 32767) << "beyond 16 bits is held at the limit";
}

TEST_F(LoadAdcTest, NoStoredCalibrationLeavesChannelZeroUncalibrated) {
    Param.ADchannel = 2;
    // No channel has a calibration, so the stored choice of 2 is replaced by 0.
    LoadCalibrations();
    EXPECT_EQ(Param.ADchannel, 0);
    for (int n = 0; n < 3; ++n) {
        EXPECT_FALSE(IsCalibrated(LoadCell.Records[size_t(n)]));
        EXPECT_EQ(LoadCell.Records[size_t(n)].channel, n);
    }
    EXPECT_EQ(ReadLoad(), 0.0f) << "uncalibrated: 0 N without asking the controller";
}

TEST_F(LoadAdcTest, StartUpChoosesTheLowestCalibratedChannel) {
    settings.Set("KORTEL", "CalibrationData0", "garbage that is no record");
    settings.Set("KORTEL", "CalibrationData1", CalibrationToText(Calibrated(1, 40, 100)));
    // A record stored under the wrong key belongs to the key's channel.
    settings.Set("KORTEL", "CalibrationData2", CalibrationToText(Calibrated(0, 12, 90)));
    Param.ADchannel = 0;
    // Channel 0's garbage is refused. Channel 1 is the lowest calibrated channel, so the
    // uncalibrated choice 0 moves there.
    LoadCalibrations();
    EXPECT_EQ(Param.ADchannel, 1);
    EXPECT_FALSE(IsCalibrated(LoadCell.Records[0]));
    EXPECT_TRUE(IsCalibrated(LoadCell.Records[2]));
    EXPECT_EQ(LoadCell.Records[2].channel, 2);

    // A calibrated stored choice stays.
    Param.ADchannel = 2;
    LoadCalibrations();
    EXPECT_EQ(Param.ADchannel, 2);
}

TEST_F(LoadAdcTest, OlderSingleRecordSelectsItsChannel) {
    // An older single record under CalibrationParms is placed by its own channel field and selects
    // that channel.
    settings.Set("KORTEL", "CalibrationParms", CalibrationToText(Calibrated(2, 12, 90)));
    LoadCalibrations();
    EXPECT_EQ(Param.ADchannel, 2);
    EXPECT_EQ(LoadCell.Records[2].m, "12");
}

TEST_F(LoadAdcTest, RecordsAreStoredAtExitOnlyOnceLoaded) {
    const QString stored = CalibrationToText(Calibrated(0, 35, 150));
    settings.Set("KORTEL", "CalibrationData0", stored);
    // The load cell never started (no controller, an early end): the stored
    // calibration must survive the parameters being saved.
    SaveParameters();
    EXPECT_EQ(settings.Get("KORTEL", "CalibrationData0", ""), stored);

    LoadCalibrations();
    LoadCell.Records[0].zero = "3.5";
    // After the load, the save writes the changed zero.
    SaveParameters();
    CalibrationRecord back;
    ASSERT_TRUE(TextToCalibration(settings.Get("KORTEL", "CalibrationData0", ""), back));
    EXPECT_EQ(back.zero, "3.5");
}

TEST_F(LoadAdcTest, CalibrationFilesRoundTripInWindows1252) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cell.cal");
    CalibrationRecord r = Calibrated(1, 35.5, 149.25);
    r.serial = QString::fromUtf8("\u00B5-cell");  // µ is one byte in Windows-1252
    // An empty optional means the write succeeded.
    ASSERT_FALSE(WriteCalibrationFile(path, r).has_value());
    const QByteArray bytes = ReadAll(path);
    EXPECT_TRUE(bytes.startsWith("\"\xB5-cell\",1,35.5,"));
    EXPECT_FALSE(bytes.endsWith("\n")) << "written without a line end";

    CalibrationRecord back;
    ASSERT_EQ(ReadCalibrationFile(path, back), CalFileResult::Ok);
    EXPECT_EQ(CalibrationToText(back), CalibrationToText(r));

    // Only the first line counts; a UTF-8 file from another program reads too.
    WriteBytes(path, "\"\xC2\xB5-cell\",1,35.5,0.01,149.25,0.2,1,1,1,0\r\nsecond line\r\n");
    ASSERT_EQ(ReadCalibrationFile(path, back), CalFileResult::Ok);
    EXPECT_EQ(back.serial, QString::fromUtf8("\u00B5-cell"));

    // A serial the code page cannot hold is refused, not written as "?".
    r.serial = QString::fromUtf8("\u4E2D");
    // A returned value means the write was refused.
    EXPECT_TRUE(WriteCalibrationFile(path, r).has_value());
    EXPECT_FALSE(SerialNumberAllowed(r.serial));
    // A comma is refused in a serial as well, because it would split the record's fields.
    EXPECT_FALSE(SerialNumberAllowed("A,B"));
    EXPECT_TRUE(SerialNumberAllowed("LC 1234/5"));
}

TEST_F(LoadAdcTest, BadCalibrationFilesAreRefused) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"too few fields", "\"A\",0,35,0.1,150,0.2,1,1"},
        {"non-numbers", "\"A\",zero,slope,0.1,150,0.2,1,1,1"},
        {"binary junk", QByteArray("\x00\x01\xfe\xff,\x00,\x89PNG", 12)},
        {"empty file", ""},
        {"a huge line", "\"A\",0,35,0.1,150,0.2,1,1," + QByteArray(1 << 20, '7')},
        // Loads are worked out in single precision, which cannot hold these.
        {"an intercept beyond single", "\"A\",0,35,0.1,1e308,0.2,1,1,1"},
        {"a slope beyond single", "\"A\",0,-4e38,0.1,150,0.2,1,1,1"},
        {"a zero beyond single", "\"A\",0,35,0.1,150,0.2,1,1,1,1e39"},
    };
    // Each bad file must return Invalid and leave the slope of the record passed in untouched.
    for (const Case& c : cases) {
        const QString path = dir.filePath("bad.cal");
        WriteBytes(path, c.bytes);
        CalibrationRecord r = Calibrated(0, 35, 150);
        EXPECT_EQ(ReadCalibrationFile(path, r), CalFileResult::Invalid) << c.what;
        EXPECT_EQ(r.m, "35") << c.what;
    }
    CalibrationRecord r;
    // A missing file gives Unreadable, a result kept apart from Invalid.
    EXPECT_EQ(ReadCalibrationFile(dir.filePath("missing.cal"), r), CalFileResult::Unreadable);
}

TEST_F(LoadAdcTest, TypedMassesBecomePointLoads) {
    struct Case {
        const char* typed;
        MassUnit unit;
        bool snap;
        double kg;
        float newtons;
        QString label;
    };
    // With snapping on, these numbers are read as grams whatever the unit and rounded to 100 g,
    // with a half going up. So 1234 and 1249.9 give 1200 g and 1250 gives 1300 g, each labelled.
    // Without snapping the unit applies and no label is made, so 2 lb gives 0.906 kg. Newtons are
    // kilograms × 9.81.
    const Case cases[] = {
        {"1234", MassUnit::Kilograms, true, 1.2, 11.772f, "1200 g"},
        {"1249.9", MassUnit::Pounds, true, 1.2, 11.772f, "1200 g"},
        {"1250", MassUnit::Grams, true, 1.3, 12.753f, "1300 g"},
        {"2", MassUnit::Pounds, false, 0.906, 8.88786f, ""},
        {"500", MassUnit::Grams, false, 0.5, 4.905f, ""},
        {"0.25", MassUnit::Kilograms, false, 0.25, 2.4525f, ""},
        {"0", MassUnit::Kilograms, false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const std::optional<PointMass> mass = ParsePointMass(c.typed, c.unit, c.snap);
        ASSERT_TRUE(mass) << c.typed;
        EXPECT_NEAR(mass->kilograms, c.kg, 1e-6) << c.typed;
        EXPECT_EQ(mass->label, c.label) << c.typed;
        ResetCalibrationPoints();
        ASSERT_TRUE(AddCalibrationPoint(*mass, 100));
        EXPECT_FLOAT_EQ(LoadCell.Points[0].load, c.newtons) << c.typed;
    }
    // Refused: no number, empty text, a negative value, a value beyond 500 kg, a comma decimal and
    // nan.
    for (const char* bad : {"heavy", "", "-1", "1e9", "1,5", "nan"})
        EXPECT_FALSE(ParsePointMass(bad, MassUnit::Kilograms, false)) << bad;
    EXPECT_FALSE(ParsePointMass("600", MassUnit::Kilograms, false)) << "no cell carries this";
}

TEST_F(LoadAdcTest, ThirdPointMakesTheNewCalibrationPossible) {
    LoadCell.NewCalibration.serial = "N1";
    AddCalibrationPoint({0.0, ""}, 150.0f);
    AddCalibrationPoint({1.0, ""}, 493.0f);
    // Two points fix a slope but leave its spread and the other spreads as "--".
    EXPECT_EQ(LoadCell.NewCalibration.dm, "--");
    EXPECT_EQ(LoadCell.NewCalibration.dc, "--");
    EXPECT_EQ(LoadCell.NewCalibration.db, "--");
    EXPECT_TRUE(IsNumeric(LoadCell.NewCalibration.m));
    EXPECT_FALSE(NewCalibrationOffered());
    EXPECT_EQ(LoadCell.Points[1].residual, 0) << "no residuals from two points";

    AddCalibrationPoint({2.0, ""}, 840.0f);
    EXPECT_TRUE(NewCalibrationOffered());
    EXPECT_TRUE(IsCalibrated(LoadCell.NewCalibration));
    // A new fit starts with a zero of 0.
    EXPECT_EQ(LoadCell.NewCalibration.zero, "0");
    double m = 0, c = 0;
    ASSERT_TRUE(IsNumeric(LoadCell.NewCalibration.m, &m));
    ASSERT_TRUE(IsNumeric(LoadCell.NewCalibration.c, &c));
    float sum = 0;
    for (const CalibrationPoint& p : LoadCell.Points) {
        // Each residual is the point's signal minus the fitted line at the point's load.
        EXPECT_NEAR(p.residual, p.signal - (m * p.load + c), 1e-3);
        sum += p.residual;
    }
    EXPECT_NEAR(sum, 0, 1e-3) << "least-squares residuals sum to zero";
    EXPECT_NE(LoadCell.Points[1].residual, 0);

    // Removing a point fits again: back to two points, no offer.
    EXPECT_FALSE(RemoveCalibrationPoint(4));
    EXPECT_TRUE(RemoveCalibrationPoint(2));
    EXPECT_FALSE(NewCalibrationOffered());

    // At most thirty points.
    ResetCalibrationPoints();
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(AddCalibrationPoint({i * 0.1, ""}, 150.0f + i));
    // A thirty-first point is refused and the list stays at 30.
    EXPECT_FALSE(AddCalibrationPoint({5, ""}, 300));
    EXPECT_EQ(LoadCell.Points.size(), 30u);

    Param.ADchannel = 1;
    // The fit is copied into the selected channel's record, which takes that channel's number.
    UseNewCalibration();
    EXPECT_EQ(LoadCell.Records[1].serial, "N1");
    EXPECT_EQ(LoadCell.Records[1].channel, 1);
    EXPECT_TRUE(IsCalibrated(LoadCell.Records[1]));
}

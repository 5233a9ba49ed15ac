// What the person sees in the calibration windows' commands: the file
// dialogs and their refusals, the exit rules, removing points, the copied
// text, and the messages for masses that are no masses.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "hw/controller/RabbitStuff.h"
#include "loadcell/CalibrationCommands.h"
#include "loadcell/LoadAdc.h"
#include "params/Parameters.h"
#include "support/ProgramFixture.h"

using namespace loadADC;
using namespace CalibrationCommands;

namespace {

// Ten fields with channel 1 in the second. It serves both as file text and as a parsed record, and
// a save writes exactly these bytes.
const char kGoodText[] = "\"LC-9\",1,35.2,0.05,148.5,0.4,620.1,0.3,12.5,0";

class CalibrationCommandsTest : public ProgramFixture {
protected:
    // Starts as the Kortel program and loads the stored calibrations. When none are stored, every
    // record is uncalibrated.
    void SetUp() override {
        StartAs(ProgramKind::Kortel);
        LoadCalibrations();
    }
    // Writes the bytes into the temporary folder and returns the path, ready to be given as a
    // dialog answer. EXPECT lets the test go on if the open fails.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(CalibrationCommandsTest, ReadingACalibrationFile) {
    // Cancel.
    dialogs.ExpectInput("READ CALIBRATION PARAMETERS FROM FILE", "")
        .Expect("Cancelled - no changes made");
    // An empty answer to the file prompt counts as a cancel: the notice is shown and the command
    // returns false.
    EXPECT_FALSE(LoadParametersCommand());

    // An 8-field line changes nothing.
    const QString before = CalibrationToText(LoadCell.Records[1]);
    dialogs
        .ExpectInput("READ CALIBRATION PARAMETERS FROM FILE",
                     Write("short.cal", "\"LC-9\",1,35.2,0.05,148.5,0.4,620.1,0.3"))
        .Expect("Invalid calibration information - no changes made");
    // Eight fields is one short of the shortest accepted form. The file is refused with an
    // exclamation, and channel 1's record keeps its text.
    EXPECT_FALSE(LoadParametersCommand());
    EXPECT_EQ(dialogs.Last().style, Mb::Exclamation);
    EXPECT_EQ(CalibrationToText(LoadCell.Records[1]), before);

    // A good file replaces its channel's record and selects the channel.
    dialogs.ExpectInput("READ CALIBRATION PARAMETERS FROM FILE", Write("good.cal", kGoodText));
    // The record's channel field, 1, picks both the record that is replaced and the selected
    // channel. Only the file's name is kept, not its folder.
    EXPECT_TRUE(LoadParametersCommand());
    EXPECT_EQ(CalibrationToText(LoadCell.Records[1]), kGoodText);
    EXPECT_EQ(Param.ADchannel, 1);
    EXPECT_EQ(CalWindow.FileName, "good.cal");
    EXPECT_EQ(dialogs.shown.back().kind, "Open");
}

TEST_F(CalibrationCommandsTest, SavingNeedsACalibration) {
    // Refused before any path is asked for, because the selected channel's record is uncalibrated.
    dialogs.Expect("The load cell is not calibrated - can not save calibration parameters");
    EXPECT_FALSE(SaveParametersCommand());

    CalibrationRecord record;
    ASSERT_TRUE(TextToCalibration(kGoodText, record));
    LoadCell.Records[1] = record;
    Param.ADchannel = 1;
    const QString path = dir.filePath("saved.cal");
    dialogs.ExpectInput("SAVE CALIBRATION PARAMETERS", path);
    EXPECT_TRUE(SaveParametersCommand());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The saved file is the record's text with no line end.
    EXPECT_EQ(f.readAll(), QByteArray(kGoodText));

    // A folder that does not exist: told, not claimed as saved.
    dialogs.ExpectInput("SAVE CALIBRATION PARAMETERS", dir.filePath("no/such/folder/x.cal"))
        .Expect("could not be saved");
    // A failed write is reported and the command returns false.
    EXPECT_FALSE(SaveParametersCommand());
}

TEST_F(CalibrationCommandsTest, LeavingUncalibratedAsksAndEndsOnNo) {
    dialogs.Expect("LOAD CELL NOT CALIBRATED", Mb::Yes);
    // Yes keeps the window open for a calibration, and nothing has been stored under the channel 0
    // key.
    EXPECT_EQ(MainWindowMayClose(), MainWindowLeave::StayOpen);
    EXPECT_EQ(dialogs.Last().text,
              "The load cell is not calibrated - the program can not continue until this is "
              "done.\rClick Yes to continue to perform a calibration.\rClick No to end the "
              "program.");
    EXPECT_EQ(dialogs.Last().style, Mb::YesNo | Mb::Critical);
    EXPECT_FALSE(settings.values.contains("KORTEL/CalibrationData0"));

    // No: the window that asked ends the program.
    dialogs.Expect("LOAD CELL NOT CALIBRATED", Mb::No);
    // No ends the program.
    EXPECT_EQ(MainWindowMayClose(), MainWindowLeave::EndTheProgram);
}

TEST_F(CalibrationCommandsTest, MassesThatAreNoMassesAreRefused) {
    struct Case {
        const char* typed;
        const char* message;
    };
    // A non-number, a negative mass and a mass above 500 kg are each refused with their own
    // message.
    const Case cases[] = {
        {"heavy", "The mass must be a number"},
        {"-1", "The mass is outside the range 0 to 500 kg"},
        {"1e6", "The mass is outside the range 0 to 500 kg"},
    };
    for (const Case& c : cases) {
        dialogs.Expect(c.message);
        EXPECT_FALSE(AddPointCommand(c.typed)) << c.typed;
    }
    EXPECT_TRUE(LoadCell.Points.empty());
}

TEST_F(CalibrationCommandsTest, RemovingAndClearingPoints) {
    // Four points with signals 150, 167, 184 and 201.
    for (int i = 0; i < 4; ++i) AddCalibrationPoint({0.5 * i, ""}, 150.0f + 17.0f * float(i));
    dialogs.ExpectInput("DELETE CALIBRATION POINT", "");
    // An empty answer removes nothing.
    RemoveCommand();
    EXPECT_EQ(LoadCell.Points.size(), 4u);
    dialogs.ExpectInput("DELETE CALIBRATION POINT", "9").Expect("Value out of range 1 to 4");
    RemoveCommand();
    EXPECT_EQ(LoadCell.Points.size(), 4u);
    dialogs.ExpectInput("DELETE CALIBRATION POINT", "two").Expect("bad value");
    RemoveCommand();
    // Point numbers are one-based. Removing point 2 drops the signal 167, so the new second point
    // holds 184.
    dialogs.ExpectInput("DELETE CALIBRATION POINT", "2");
    RemoveCommand();
    ASSERT_EQ(LoadCell.Points.size(), 3u);
    EXPECT_FLOAT_EQ(LoadCell.Points[1].signal, 184);

    dialogs.Expect("Are you sure you want to delete calibration point 3?", Mb::No);
    // Removal by number asks first, and No keeps all three points.
    RemovePointAsked(3);
    EXPECT_EQ(LoadCell.Points.size(), 3u);
    dialogs.Expect("Are you sure you want to delete calibration point 3?", Mb::Yes);
    RemovePointAsked(3);
    EXPECT_EQ(LoadCell.Points.size(), 2u);

    dialogs.Expect("ALL DATA WILL BE LOST", Mb::Yes);
    ClearDataCommand();
    EXPECT_TRUE(LoadCell.Points.empty());
    // Clearing empties the points and puts the new slope back to its placeholder.
    EXPECT_EQ(LoadCell.NewCalibration.m, "--");
}

TEST_F(CalibrationCommandsTest, GridAndCopiedText) {
    LoadCell.NewCalibration.serial = "LC 9";
    // 1.2 kg gives 11.772 N at 9.81 N/kg, and the label replaces the mass in the Load column.
    AddCalibrationPoint({1.2, "1200 g"}, 561.5f);
    const QList<QStringList> rows = PointRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QStringList{"   ", "Load  ", "Load (N)  ", "Signal (au)  ", "Residue  "}));
    EXPECT_EQ(rows[1], (QStringList{"  1", "  1200 g", "11.772  ", "561.50  ", "0.00  "}));
    // The copied text starts with a line break, then the description, which is uncalibrated with
    // only one point. Tab-separated rows follow, in which the fields holding spaces are quoted.
    EXPECT_EQ(CopyDataText(),
              "\r\nuncalibrated\r\n\tLoad\t\"Load (N)\"\t\"Signal (au)\"\tResidue\r\n"
              "1\t\"1200 g\"\t11.772\t561.50\t0.00\r\n");
}

TEST_F(CalibrationCommandsTest, NewCalibrationOfferedOnlyWithThreePoints) {
    CalibrationRecord old;
    ASSERT_TRUE(TextToCalibration(kGoodText, old));
    LoadCell.Records[1] = old;
    Param.ADchannel = 1;
    dialogs.Expect("LOAD CELL SERIAL NUMBER", Mb::Yes);
    // Answering Yes to the serial-number prompt copies the selected record's serial and channel
    // into the new calibration.
    PointsWindowLoad();
    EXPECT_EQ(LoadCell.NewCalibration.serial, "LC-9");
    EXPECT_EQ(LoadCell.NewCalibration.channel, 1);

    AddCalibrationPoint({0, ""}, 150);
    AddCalibrationPoint({1, ""}, 496);
    // Unloading stores the window's units and snap choice even when nothing is offered, and two
    // points give no fit to offer.
    PointsWindowUnload(true);  // two points: no offer
    EXPECT_EQ(LoadCell.Records[1].m, "35.2");
    EXPECT_EQ(settings.values.value("KORTEL/CalibrationUnits"), "0");
    EXPECT_EQ(settings.values.value("KORTEL/CalibrationSnapTo100g"), "False");

    AddCalibrationPoint({2, ""}, 840);
    PointsWindowUnload(false);  // the accept switch is off: no offer
    dialogs.Expect("USE NEW CALIBRATION", Mb::No);
    // With three points the new fit is offered, and No leaves the old slope of 35.2.
    PointsWindowUnload(true);
    EXPECT_EQ(LoadCell.Records[1].m, "35.2");
    dialogs.Expect("USE NEW CALIBRATION", Mb::Yes);
    CalWindow.Units = MassUnit::Pounds;
    CalWindow.SnapTo100g = true;
    // Yes copies the new fit over channel 1's record and keeps the serial taken when the window
    // loaded.
    PointsWindowUnload(true);
    EXPECT_EQ(LoadCell.Records[1].m, LoadCell.NewCalibration.m);
    EXPECT_EQ(LoadCell.Records[1].serial, "LC-9");

    CalWindow = CalibrationWindowState{};
    // The units and snap choice saved at unload come back from the settings.
    ReadPointsWindowSettings();
    EXPECT_EQ(CalWindow.Units, MassUnit::Pounds);
    EXPECT_TRUE(CalWindow.SnapTo100g);
}

TEST_F(CalibrationCommandsTest, ActivateRuleNeedsTheControllerAndNoCalibration) {
    // Without the controller found, nothing asks for a calibration.
    EXPECT_FALSE(CalibrationNeededOnActivate()) << "no controller, nothing to calibrate with";
    RabbitGlobals.Found = true;
    EXPECT_TRUE(CalibrationNeededOnActivate());
    EXPECT_EQ(StatusLoadText(), "Load: channel 0 load cell is not calibrated");
    dialogs.Expect("THE LOAD CELL IS NOT CALIBRATED");
    TellCalibrationNeeded();
    EXPECT_EQ(dialogs.Last().style, Mb::Information);
    CalibrationRecord record;
    ASSERT_TRUE(TextToCalibration(kGoodText, record));
    LoadCell.Records[0] = record;
    // A calibrated record for channel 0, the selected channel, ends the need.
    EXPECT_FALSE(CalibrationNeededOnActivate());
}

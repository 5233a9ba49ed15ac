// The bend test on the simulated rig: positions and refusals, the messages
// and questions, and every number of the result rows against the fiber
// model at the recorded break positions, in the grid and in the data file.

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "seams/Services.h"
#include "data/DataFile.h"
#include "data/DataFixture.h"
#include "data/DataGlobals.h"
#include "params/SafeFile.h"
#include "hw/ApTimer.h"
#include "hw/Motor.h"
#include "hw/direct/ParallelPort.h"
#include "mechanics/Fiber.h"
#include "motion/Motion.h"
#include "motion/RunContext.h"
#include "motion/RunToBreak.h"
#include "params/Parameters.h"
#include "params/Utilities.h"
#include "sim/SimulatedPortIo.h"
#include "sim/VirtualClock.h"
#include "support/DirectDriveFixture.h"

namespace {

// Each test gets a data fixture, the timer started, a step rate of 6000 and quiet sounds. It also
// gets the program's fiber geometry, a simulated bend rig driven as a direct drive, and
// results.dat loaded into the grid.
class RunToBreakTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        ApTimer::Initialise();
        Param.MaxStepRate = 6000;
        Param.Noisy = false;
        // The program's default geometry is the rig's.
        InitFiber(true);
        BendRigConfig config;
        // The lambda captures this, so the rig reads fibersLoaded as LoadFibers last set it, each
        // time it loads.
        config.fibersPerLoad = [this] { return fibersLoaded; };
        port = std::make_unique<SimulatedPortIo>(clock, config);
        ASSERT_TRUE(ConnectDirectDrive(*port));
        // Once the file is loaded, the grid holds 2 rows. The tests below therefore expect result
        // rows from row 2 on.
        ASSERT_TRUE(file2grd(Path("results.dat")));
    }

    // Zero at faceplate contact, then open to 10 mm, where the rig loads
    // `fibers` fresh fibers.
    void LoadFibers(int fibers) {
        // The count is set before the load move, because the rig asks for it when it loads.
        fibersLoaded = fibers;
        ASSERT_EQ(Move(-200000, 5000, kStopWatchDisable, 0, "Zero"), MoveResult::Contact);
        Motor.MotorPosition = 0;
        // The rig's true position at contact is kept. A break the rig logs at a true position can
        // then be compared to the program's count, which is 0 at contact.
        trueOffset = port->Rig().TruePosition();
        ASSERT_EQ(Move(10000, 5000, 0, 0, "Load"), MoveResult::TargetReached);
        // The log is cleared so that Breaks() holds only the run that follows.
        port->Rig().ClearBreakLog();
    }

    // The row expected for break `index` at `p`, from the fiber model alone.
    static QStringList ExpectedNumbers(int32_t p) {
        const double s = Param.MicronsPerStep;
        const double e = Steps2Strain(p), e1 = Steps2Strain(p - 1);
        const double sigma = Strain2Stress(e), sigma1 = Strain2Stress(e1);
        // The angle times π/360 is half the groove angle in radians. At 180° the sine is 1 and the
        // gap is p·s + depth − coating.
        const double gap =
            p * s + Param.GrooveDepth -
            Param.CoatingDiameter / std::sin(Param.GrooveAngle * std::numbers::pi / 360);
        QStringList cells = {FormatFixed(gap, 1, 1), FormatFixed(e, 1, 3),
                             FormatFixed(sigma, 1, 1)};
        // A static test, type 3, writes the first three numbers and zero for the four rates.
        if (Param.ExptType == 3)
            return cells << "0"
                         << "0"
                         << "0"
                         << "0";
        double v = 0, edot = 0, sdot = 0, nominal = 0;
        switch (Param.ExptType) {
            case 0: {
                v = Param.ExptSpeed;
                // Type 0 runs at constant speed, so one step takes s / v. The strain rate is the
                // change from p to p − 1 over that time, times 60 for per minute. The nominal rate
                // is 0.2σ·v divided by the travel left to the gap at 80% of σ.
                const double dt = s / v;
                edot = (e1 - e) / dt * 60;
                sdot = (sigma1 - sigma) / dt;
                const double travelAt80 = Stress2Gap(0.8 * sigma);
                nominal = 0.2 * sigma * v / (travelAt80 - p * s);
                break;
            }
            case 1: {
                sdot = Param.ExptStressRate;
                // At a constant stress rate, dt is the time that rate needs to add one step's
                // stress. The speed is then one step over dt, and the nominal rate is the rate
                // asked for.
                const double dt = (sigma1 - sigma) / sdot;
                v = s / dt;
                edot = (e1 - e) / dt * 60;
                nominal = sdot;
                break;
            }
            default: {
                edot = Param.ExptStrainRate;
                // The strain rate is per minute, so one step takes Δe / edot × 60 seconds. The
                // nominal stress rate converts it: 50 %/min gives 50/100/60 per second, times
                // Modulus × 1000.
                const double dt = (e1 - e) / edot * 60;
                v = s / dt;
                sdot = (sigma1 - sigma) / dt;
                nominal = edot / 100 / 60 * Param.Modulus * 1000;
                break;
            }
        }
        return cells << FormatFixed(v, 1, 1) << FormatFixed(edot, 1, 3) << FormatFixed(sdot, 1, 2)
                     << FormatFixed(nominal, 1, 2);
    }

    // A break that comes while the detector's line still shows the one
    // before is seen only when the line has recovered: the motor may have
    // gone on by the steps of that time.
    int StepsWhileLineBusy(int i) const {
        // Worked number: with a busy time of 0.05 s at 6000 steps/s, a break that follows the one
        // before within 0.05 s may be seen up to ceil(300) = 300 steps late. The first break, and
        // one after a longer gap, get no allowance.
        const auto& breaks = port->Rig().Breaks();
        const BendRigConfig& rig = port->Rig().Config();
        const double busy = rig.breakPulseSeconds + rig.breakRecoverySeconds;
        if (i < 2 || double(breaks[size_t(i - 1)].ticks - breaks[size_t(i - 2)].ticks) >
                         busy * double(ApTimer::Frequency()))
            return 0;
        return int(std::ceil(busy * Param.MaxStepRate));
    }

    // Checks the rows of the last run: numbers, dates, positions, the file.
    void CheckRows(int firstRow, int count, int32_t firstSpecimen) {
        const auto& breaks = port->Rig().Breaks();
        ASSERT_EQ(int(breaks.size()), count);
        ASSERT_EQ(Data.grdResults.Rows(), firstRow + count);
        // The data file is read as CSV so that each line can be compared cell for cell with the
        // grid.
        const QList<QStringList> file = ReadWithPythonCsv(Param.DataFileName);
        for (int i = 1; i <= count; ++i) {
            const int row = firstRow + i - 1;
            // BreakTable is read from index 1, one entry for each break in order.
            const int32_t p = Motor.BreakTable[size_t(i)].position;
            SCOPED_TRACE("break " + std::to_string(i) + " at " + std::to_string(p));
            // The recorded position must lie within one step of the rig's true break, plus the
            // allowance when the detector line was still busy.
            EXPECT_NEAR(p, breaks[size_t(i - 1)].truePosition - trueOffset,
                        1 + StepsWhileLineBusy(i));
            const QStringList cells = Cells(row);
            ASSERT_EQ(cells.size(), 15);
            // Column 0 holds the specimen number, which goes up by one for each break. Column 2
            // holds the break's index in the run, and columns 3 to 9 hold the model's seven
            // numbers.
            EXPECT_EQ(cells[0], QString::number(firstSpecimen + i - 1));
            EXPECT_EQ(cells[2], QString::number(i));
            EXPECT_EQ(cells.mid(3, 7), ExpectedNumbers(p));
            const double t = cells[10].toDouble();
            if (Param.ExptType == 0) {
                // Steps taken since the start, at the experiment's speed.
                const double travel = (BreakRun.StartPos - p) * Param.MicronsPerStep;
                EXPECT_NEAR(t, travel / Param.ExptSpeed,
                            2 * Param.MicronsPerStep / Param.ExptSpeed + 0.01);
            }
            EXPECT_GT(t, 0);
            // The elapsed seconds in column 10, added to the experiment's start, must match the
            // date and time in columns 11 and 12 to within one second. The date is written with a
            // two-digit year, so 20 is put in front of it.
            const QDateTime when = BreakRun.ExperimentStart.addMSecs(std::llround(t * 1000));
            EXPECT_NEAR(when.secsTo(QDateTime::fromString("20" + cells[11] + " " + cells[12],
                                                          "yyyy/MM/dd HH:mm:ss")),
                        0, 1);
            EXPECT_EQ(cells[13], "");
            EXPECT_TRUE(cells[14].endsWith(BreakRun.ExperimentStart.toString("yy/MM/dd HH:mm:ss")));
            ASSERT_GE(file.size(), row);
            EXPECT_EQ(file[row - 1], cells) << "file line " << row - 1;
        }
        // The specimen count goes up by one for each row written.
        EXPECT_EQ(Param.SpecimenCount, firstSpecimen + count);
    }

    // The rig loads this many fibers. It is set by LoadFibers.
    int fibersLoaded = 1;
    // The rig's true position at faceplate contact, taken by LoadFibers.
    int32_t trueOffset = 0;
    // Replaced by a stamping rig in the rate test.
    std::unique_ptr<SimulatedPortIo> port;
};

TEST_F(RunToBreakTest, EveryNumberOfARowIsTheFiberModelAtTheRecordedBreak) {
    struct Case {
        int32_t exptType;
        int32_t preloadType;
        double preload;
        float stressRate;
    } cases[] = {
        {0, 0, 0, 60},     // constant speed from where the faceplates are
        {0, 1, 8000, 60},  // preload to a gap
        {1, 2, 1500, 60},  // constant stress rate from a preload stress
        {2, 3, 3, 60},     // constant strain rate from a preload strain
        {1, 0, 0, 2000},   // a stress rate the motor cannot give at 10 mm
    };
    // Specimen numbers run on across the cases, because the rows pile up in one grid.
    int32_t specimen = Param.SpecimenCount;
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.exptType) + " preload " +
                     std::to_string(c.preloadType));
        Param.ExptType = c.exptType;
        Param.PreloadType = c.preloadType;
        Param.PreloadGap = c.preload;
        Param.PreloadStress = c.preload;
        Param.PreloadStrain = c.preload;
        Param.ExptStressRate = c.stressRate;
        Param.ExptSpeed = 1000;
        Param.ExptStrainRate = 50;
        Param.TestingCount = 2;
        LoadFibers(2);
        dialogs.Expect("REPORT RESULTS", Mb::Yes);
        const int firstRow = Data.grdResults.Rows();
        RunToBreak();
        EXPECT_EQ(dialogs.Last().text, "2 breaks detected\r\nReport results?");
        EXPECT_EQ(Motion.Result, MoveResult::Break);
        EXPECT_FALSE(BreakRun.InterruptedStatic);
        // The start: the preload's position, lowered to where the motor can
        // give the rate.
        int32_t start = 10000;
        // The start is found the same way for each preload type. A gap is taken directly in steps,
        // and a stress or strain is converted to steps, with 10000 when there is no preload.
        if (c.preloadType == 1)
            start = int32_t(std::lround(c.preload));
        else if (c.preloadType == 2)
            start = Stress2Steps(c.preload);
        else if (c.preloadType == 3)
            start = Strain2Steps(c.preload);
        // At a constant stress rate, the start is lowered one step at a time while the rate
        // divided by one step's stress would need MaxStepRate or more steps per second. Only the
        // 2000 MPa/s case needs this.
        if (c.exptType == 1)
            while (Param.ExptStressRate / (Steps2Stress(start - 1) - Steps2Stress(start)) >=
                   Param.MaxStepRate)
                --start;
        EXPECT_EQ(BreakRun.StartPos, start);
        CheckRows(firstRow, 2, specimen);
        specimen += 2;
    }
    EXPECT_LT(BreakRun.StartPos, 10000);  // the last case was lowered
}

TEST_F(RunToBreakTest, TwoBreaksOfThreeAreReportedAfterTheShortfall) {
    // Three breaks are expected but only two fibers are loaded. The move runs to its target, the
    // shortfall box comes first, and then the question.
    Param.TestingCount = 3;
    LoadFibers(2);
    dialogs.Expect("BREAKS NOT DETECTED").Expect("REPORT RESULTS", Mb::Yes);
    RunToBreak();
    EXPECT_EQ(dialogs.shown[0].text, "Not all breaks detected before end of move");
    EXPECT_EQ(dialogs.shown[0].style, Mb::Exclamation);
    EXPECT_EQ(dialogs.shown[1].text, "2 breaks detected\r\nReport results?");
    EXPECT_EQ(dialogs.shown[1].style, Mb::YesNo | Mb::Question);
    EXPECT_EQ(Motor.MotorPosition, BreakTargetPosition());
    // The break move's target is the step at 30 strain. The run still counts as an interrupted
    // static one, and it beeps once.
    EXPECT_EQ(BreakTargetPosition(), Strain2Steps(30));
    EXPECT_TRUE(BreakRun.InterruptedStatic);
    EXPECT_EQ(services.sound.calls, QStringList{"Beep"});
    // The two rows start at grid row 2, with specimen 1.
    CheckRows(2, 2, 1);
}

TEST_F(RunToBreakTest, OneBreakAskedInTheSingularAndNoLeavesNoRow) {
    LoadFibers(1);
    // Answering No adds no row. The file keeps only its header, and the specimen count stays at 1.
    dialogs.Expect("REPORT RESULTS", Mb::No);
    RunToBreak();
    EXPECT_EQ(dialogs.Last().text, "1 break detected\r\nReport results?");
    EXPECT_EQ(Data.grdResults.Rows(), 2);
    EXPECT_EQ(ReadFile("results.dat"), HeaderLine());
    EXPECT_EQ(Param.SpecimenCount, 1);
}

TEST_F(RunToBreakTest, AStaticTestWritesNoRatesAndAStopAsksToContinueNextTime) {
    Param.ExptType = 3;
    Param.PreloadType = 3;
    Param.PreloadStrain = 5;  // the fiber lasts seconds there
    LoadFibers(1);
    dialogs.Expect("REPORT RESULTS", Mb::Yes);
    RunToBreak();
    EXPECT_EQ(Motion.Result, MoveResult::Break);
    // The static test holds at the preload's step, and the fiber breaks there. The four rate cells
    // are zeros.
    EXPECT_EQ(Motor.MotorPosition, Strain2Steps(5));  // held where the preload put it
    CheckRows(2, 1, 1);
    EXPECT_FALSE(BreakRun.InterruptedStatic);

    // A hold that the person stops leaves the experiment interrupted.
    Param.PreloadStrain = 2;  // years at this strain
    LoadFibers(1);
    // The stop comes 30 s in on the virtual clock. The run is left interrupted and adds no row.
    services.pump.At(clock.Peek() + 30LL * clock.Frequency(), [] { StopRequest(); });
    dialogs.Expect("MOTION INTERRUPTED");
    RunToBreak();
    EXPECT_TRUE(BreakRun.InterruptedStatic);
    EXPECT_EQ(Data.grdResults.Rows(), 3);
    const QDateTime firstStart = BreakRun.ExperimentStart;

    // The next run asks whether to continue. No starts the experiment again, at or after the first
    // start, with no seconds carried over.
    dialogs.Expect("RESTART", Mb::No).Expect("MOTION INTERRUPTED");
    services.pump.At(clock.Peek() + 5LL * clock.Frequency(), [] { StopRequest(); });
    RunToBreak();
    EXPECT_EQ(dialogs.shown[dialogs.shown.size() - 2].text,
              "Do you want to continue the interrupted static experiment?");
    EXPECT_GE(BreakRun.ExperimentStart, firstStart);
    EXPECT_EQ(BreakRun.SecondsBeforeMove, 0);

    // Continuing keeps the earlier start (an hour ago): times count from it.
    const QDateTime secondStart = BreakRun.ExperimentStart.addSecs(-3600);
    // The start is put an hour back. Answering Yes keeps that start, so SecondsBeforeMove comes to
    // about 3600, within 60.
    BreakRun.ExperimentStart = secondStart;
    dialogs.Expect("RESTART", Mb::Yes).Expect("MOTION INTERRUPTED");
    services.pump.At(clock.Peek() + 5LL * clock.Frequency(), [] { StopRequest(); });
    RunToBreak();
    EXPECT_EQ(BreakRun.ExperimentStart, secondStart);
    EXPECT_NEAR(BreakRun.SecondsBeforeMove, 3600, 60);
    EXPECT_TRUE(BreakRun.InterruptedStatic);
}

TEST_F(RunToBreakTest, AFileThatTurnsReadOnlyKeepsEveryBreakOnTheGrid) {
    Param.TestingCount = 3;
    LoadFibers(3);
    int appends = 0;
    // The lambda fails every append open after the first one. So the first row reaches the file
    // and the next two do not.
    SafeFiles.FailFileStep = [&appends](FileStep step) {
        return step == FileStep::AppendOpen && ++appends > 1;
    };
    // The write error box is answered No, so nothing is exported. All three rows still reach the
    // grid.
    dialogs.Expect("REPORT RESULTS", Mb::Yes).Expect("ERROR WRITING RESULTS TO FILE", Mb::No);
    RunToBreak();
    SafeFiles.FailFileStep = nullptr;
    EXPECT_EQ(Data.grdResults.Rows(), 2 + 3);
    const QList<QStringList> file = ReadWithPythonCsv(Path("results.dat"));
    ASSERT_EQ(file.size(), 2);  // the header and the first row
    EXPECT_EQ(file[1], Cells(2));
    for (int row = 2; row < 5; ++row)
        EXPECT_EQ(Cells(row).mid(3, 7),
                  ExpectedNumbers(Motor.BreakTable[size_t(row - 1)].position));
}

TEST_F(RunToBreakTest, AFailedWriteOffersOneExportHoldingEveryRowOfTheRun) {
    struct Case {
        const char* what;
        bool failAfterFirst;  // else the file is deleted before the run
        int answer;
        int inFile;
        const char* text;
    };
    // In each case the offer box counts the rows that did not reach the file. Deleting the file
    // before the run loses all three.
    const Case cases[] = {
        {"writes fail after the first row", true, Mb::Yes, 1,
         "2 of the 3 results just made could not be written\rto the data file."},
        {"the file was deleted", false, Mb::Yes, 0,
         "3 of the 3 results just made could not be written\rto the data file."},
        {"the export is declined", true, Mb::No, 1, "2 of the 3 results"},
    };
    Param.TestingCount = 3;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own data file and export file, so no case reads another's output.
        const QString data = Path(QString("data%1.dat").arg(++n));
        const QString exported = Path(QString("export%1.csv").arg(n));
        ASSERT_TRUE(file2grd(data));
        if (!c.failAfterFirst) {
            ASSERT_TRUE(QFile::remove(data));
        }
        LoadFibers(3);
        int appends = 0;
        // appends is set again to 0 in each case. The lambda captures c and appends by reference,
        // so it sees the current case.
        SafeFiles.FailFileStep = [&](FileStep step) {
            return c.failAfterFirst && step == FileStep::AppendOpen && ++appends > 1;
        };
        dialogs.Expect("REPORT RESULTS", Mb::Yes).Expect("ERROR WRITING RESULTS TO FILE", c.answer);
        if (c.answer == Mb::Yes)
            dialogs.ExpectInput("OPEN FILE FOR EXPORT", exported);
        const BreakReport report = RunToBreak();
        SafeFiles.FailFileStep = nullptr;
        // The offer is found by its title, because its place among the boxes varies from case to
        // case.
        const auto offer = std::find_if(dialogs.shown.begin(), dialogs.shown.end(), [](auto& d) {
            return d.title == "ERROR WRITING RESULTS TO FILE";
        });
        ASSERT_NE(offer, dialogs.shown.end());
        EXPECT_TRUE(offer->text.startsWith(c.text)) << offer->text.toStdString();
        // The boxes are cleared so that the next case finds only its own offer.
        dialogs.shown.clear();

        EXPECT_EQ(Data.grdResults.Rows(), 2 + 3);
        EXPECT_EQ(report.rows, 3);
        EXPECT_EQ(report.rowsInFile, c.inFile);
        if (c.failAfterFirst) {
            const QList<QStringList> file = ReadWithPythonCsv(data);
            // The file holds its header plus the one row written before the failures.
            ASSERT_EQ(file.size(), 1 + c.inFile);
            EXPECT_EQ(file[1], Cells(2));
        } else {
            EXPECT_FALSE(QFile::exists(data));
        }
        if (c.answer == Mb::Yes) {
            EXPECT_EQ(report.exportedTo, exported);
            EXPECT_TRUE(report.Recorded());
            const QList<QStringList> out = ReadWithPythonCsv(exported);
            // The export holds a header plus all three rows of the run, including the row that the
            // file already has.
            ASSERT_EQ(out.size(), 1 + 3);
            for (int row = 2; row < 5; ++row) EXPECT_EQ(out[row - 1], Cells(row)) << row;
        } else {
            EXPECT_EQ(report.exportedTo, "");
            // When the export is declined, nothing is recorded for the run.
            EXPECT_FALSE(report.Recorded());
        }
    }
}

TEST_F(RunToBreakTest, PositionsTheTestCannotUseAreRefusedWithoutAMove) {
    struct Case {
        int32_t preloadType;
        double preload;
        int32_t travelLimit;
        const char* message;
    } cases[] = {
        {2, 1e12, 200000, "preload can not be reached"},  // the model gives step 0
        {1, 1e12, 200000, "preload can not be reached"},  // no step count at all
        {1, 300, 200000, "Target position greater than start position!"},
        {0, 0, 9000, "beyond the travel limit"},
        {1, 20000, 200000, "should be opened and a fiber inserted"},
    };
    LoadFibers(1);
    // With the groove depth at 250, a stress that no gap gives comes out at step 0. Each case is
    // refused with no step taken, and the motor stays at 10000.
    Param.GrooveDepth = 250;  // the stress that no gap gives lands on 0
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Param.PreloadType = c.preloadType;
        Param.PreloadGap = c.preload;
        Param.PreloadStress = c.preload;
        Motor.TravelLimit = c.travelLimit;
        const int64_t steps = port->Rig().StepsTaken();
        dialogs.Expect(c.message);
        RunToBreak();
        EXPECT_TRUE(dialogs.Last().text.contains(c.message));
        EXPECT_EQ(port->Rig().StepsTaken(), steps);
        EXPECT_EQ(Motor.MotorPosition, 10000);
    }
    // The last box shows a single Ok button, and the start-position refusal ends with Move
    // cancelled.
    EXPECT_EQ(dialogs.shown.back().buttons.value(0), "&Ok");
    EXPECT_EQ(dialogs.shown[2].text,
              "Target position greater than start position!\rMove cancelled");
    // A preload stress of 0.01 or less keeps the current position.
    Param.PreloadType = 2;
    Param.PreloadStress = 0.01;
    // A preload stress of 0.01 returns whatever position it is given.
    EXPECT_EQ(PreloadStartPosition(1234), 1234);
}

// The simulated rig behind a port that notes the clock at every step.
class StepStampingRig : public SimulatedPortIo {
public:
    // The rig notes the clock at each rising edge of the step line written to the control address.
    // Every byte is then passed on to the simulated port.
    StepStampingRig(VirtualClock& clock, BendRigConfig config)
        : SimulatedPortIo(clock, std::move(config)), clock_(clock) {}
    void SetPortByte(uint32_t address, uint8_t value) override {
        // The rise is judged against the last control byte seen. control_ changes only on writes
        // to that address.
        const bool rise = (value & ParallelPort::LineStep) && !(control_ & ParallelPort::LineStep);
        if (address == kControl) {
            if (rise)
                stamps.push_back(clock_.Peek());
            control_ = value;
        }
        SimulatedPortIo::SetPortByte(address, value);
    }
    std::vector<int64_t> stamps;

private:
    VirtualClock& clock_;
    uint8_t control_ = 0;
};

// A constant stress- or strain-rate test loads the fiber at the rate asked
// for all the way: the motor slows as each step adds more stress.
TEST_F(RunToBreakTest, ARateControlledMoveHoldsTheRequestedRateToTheEnd) {
    // Each case is a rate type and a rate: two stress rates and one strain rate.
    struct Case {
        int32_t exptType;
        float rate;  // MPa/s or %/min
    } cases[] = {{1, 50}, {1, 60}, {2, 50}};
    BendRigConfig config;
    config.fibersPerLoad = [] { return 1; };
    auto stamping = std::make_unique<StepStampingRig>(clock, config);
    StepStampingRig& rig = *stamping;
    // The fixture's port is replaced by the stamping rig, so the drive is connected to it again.
    port = std::move(stamping);
    ASSERT_TRUE(ConnectDirectDrive(*port));
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.exptType) + " rate " + std::to_string(c.rate));
        Param.ExptType = c.exptType;
        Param.ExptStressRate = c.rate;
        Param.ExptStrainRate = c.rate;
        Param.PreloadType = 0;
        Param.TestingCount = 1;
        // The fiber does not break, so the move runs all the way to its target and every step is
        // stamped.
        port->Rig().RequestUnbreakableFibers(1);  // the move runs to its target
        LoadFibers(1);
        dialogs.Expect("BREAKS NOT DETECTED");
        RunToBreak();
        ASSERT_EQ(Motor.MotorPosition, BreakRun.TargetPos);
        // The number of steps is the run's start minus its target. It must be over 1000, and there
        // must be at least that many stamps.
        const int32_t steps = BreakRun.StartPos - BreakRun.TargetPos;
        ASSERT_GT(steps, 1000);
        ASSERT_GE(rig.stamps.size(), size_t(steps));
        // The last `steps` stamps are the breaking move's: after the j-th
        // of them the motor is at StartPos - 1 - j.
        const int64_t* move = rig.stamps.data() + rig.stamps.size() - size_t(steps);
        auto load = [&](int32_t p) {
            // Strain is multiplied by 60, so that dividing by seconds gives %/min to match the
            // rate asked for.
            return c.exptType == 1 ? Steps2Stress(p) : Steps2Strain(p) * 60;
        };
        // The rate is measured over the last half and the last quarter of the move. It must be
        // within 1% of the rate asked for.
        for (const int32_t from : {steps / 2, steps * 3 / 4}) {
            const double seconds = double(move[steps - 1] - move[from]) / 1e9;
            const double realised =
                (load(BreakRun.TargetPos) - load(BreakRun.StartPos - 1 - from)) / seconds;
            EXPECT_NEAR(realised, c.rate, 0.01 * c.rate) << "from step " << from;
        }
    }
}

// The run around the moves as automatic mode shows it to them.
class AutomaticRunContext : public RunContext {
public:
    // Only AutomaticRun is overridden, to report an automatic run.
    bool AutomaticRun() const override { return true; }
};

TEST_F(RunToBreakTest, AutomaticModeAsksNothingAndABreakInThePreloadEndsWithResultZero) {
    AutomaticRunContext automatic;
    const RunContextInstaller installed(automatic);
    // Column 1 of the row is written as the loop count and index, 2:5.
    Param.AutoLoopCount = 2;
    Param.AutoIndex = 5;
    LoadFibers(1);
    RunToBreak();  // reported without a question
    ASSERT_EQ(Data.grdResults.Rows(), 3);
    EXPECT_EQ(Cells(2)[1], "2:5");
    CheckRows(2, 1, 1);

    Param.PreloadType = 3;
    // The fiber breaks on the way to strain 12. The run shows a BREAK DETECTED box, and the result
    // is TargetReached.
    Param.PreloadStrain = 12;  // no fiber survives the way there
    LoadFibers(1);
    dialogs.Expect("BREAK DETECTED");
    RunToBreak();
    EXPECT_EQ(Motion.Result, MoveResult::TargetReached);
    // The motor stopped short of the preload step, and the run added no row.
    EXPECT_GT(Motor.MotorPosition, Strain2Steps(12));
    EXPECT_EQ(Data.grdResults.Rows(), 3);
}

}  // namespace

// The unattended automatic-mode run on the simulated bend rig with its
// loader (virtual clock): the order of breaks over loops and sections, the
// script's parameters in the rows, the parameter check, a stop during a
// feed, a problem that keeps the counters, a failed break tried again, and
// the status e-mails received by a real SMTP server.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <memory>

#include "auto/AutoModeState.h"
#include "auto/AutoScript.h"
#include "auto/AutoSequence.h"
#include "auto/Loader.h"
#include "seams/Services.h"
#include "data/DataFile.h"
#include "data/DataFixture.h"
#include "data/DataGlobals.h"
#include "hw/ApTimer.h"
#include "hw/Motor.h"
#include "mechanics/Fiber.h"
#include "motion/Motion.h"
#include "motion/MoveCommands.h"
#include "params/Parameters.h"
#include "params/SafeFile.h"
#include "platform/CurlMailer.h"
#include "sim/SimulatedPortIo.h"
#include "support/DirectDriveFixture.h"
#include "support/SmtpTestServer.h"

namespace {

// What the run showed: the status line before each break, the rows, the
// problem, and how often the window went into and out of its running state.
class RecordingView : public AutoSequenceView {
public:
    void RefreshSetupPanel() override {}
    void UpdateStatusBar() override { statusTexts << AutoModeStatusText(); }
    void EnterRunningState() override { ++entered; }
    void LeaveRunningState() override { ++left; }
    void RunEnded() override { ++ended; }
    void BreakStarting() override { starts << AutoModeStatusText(); }
    void BreakRecorded(const QString& row) override { rows << row; }
    void RowExported(const QString& row, const QString& file) override {
        exported << file + ": " + row;
    }
    void BreakRetried(const QString& detail) override { retries << detail; }
    void ProblemStopped(const QString& text) override { problem = text; }
    QStringList statusTexts, starts, rows, exported, retries;
    QString problem;
    int entered = 0, left = 0, ended = 0;
};

// Keeps what would have been sent.
class KeptMail : public Mailer {
public:
    MailResult Send(const MailMessage& message) override {
        sent << message;
        return {};
    }
    QList<MailMessage> sent;
};

const char* const kTwoSpeeds =
    "AutoLoops 3\r\n"
    "BREAK\r\n"
    "ExptSpeed 100\r\n"
    "\r\n"
    "BREAK\r\n"
    "ExptSpeed 250\r\n";

class AutoSequenceTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        ApTimer::Initialise();
        Param.MaxStepRate = 6000;
        Param.Noisy = false;
        InitFiber(true);
        BendRigConfig config;
        // Nobody at the apparatus: the loader feeds every fiber.
        config.fibersPerLoad = [] { return 0; };
        port = std::make_unique<SimulatedPortIo>(clock, config);
        ASSERT_TRUE(ConnectDirectDrive(*port));
        ASSERT_TRUE(file2grd(Path("results.dat")));
        LoaderInit(false);
        LoaderTakeStoredInsert();
        // Zero where the faceplates touch.
        ASSERT_EQ(Move(-200000, 5000, kStopWatchDisable, 0, "Zero"), MoveResult::Contact);
        Motor.MotorPosition = 0;
        SetSectionName();
        Param.LoaderAttached = true;
        Param.LoadGap = 20;
        Param.TestingCount = 1;
        Param.GrooveAngle = 90;
        Param.AutoLoopCount = 1;
        Param.AutoIndex = 1;
        Param.AutoMaxErrorCount = 1;
    }

    AutoRunEnd Run(const QString& script) {
        Param.AutoScript = script;
        AutoMode.AutoModeRunning = true;
        return RunAutoSequence(view);
    }

    // Breaks of the rig in this run, and the loader's feeds.
    int RigBreaks() const { return int(port->Rig().Breaks().size()); }
    // Notification on, its mail kept by `mailer`.
    static void KeepMailIn(KeptMail& mailer) {
        Svc().mailer = &mailer;
        Param.EmailSend = true;
        Param.EmailSMTPServer = "mail.lab.example";
        Param.EmailFrom = "rig@lab.example";
        Param.EmailTo = "ann@lab.example";
    }
    int Inserts() { return port->Loader().Inserts(); }

    // The first cells of each data line of the file: specimen, loop:index.
    QStringList FileRows() const {
        QStringList rows;
        const QList<QByteArray> lines = ReadFile("results.dat").split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (!lines[i].trimmed().isEmpty())
                rows << QString::fromLatin1(lines[i].trimmed());
        return rows;
    }

    std::unique_ptr<SimulatedPortIo> port;
    RecordingView view;
};

TEST_F(AutoSequenceTest, TwoSectionsThreeLoopsMakeSixBreaksInOrderWithTheScriptsSpeeds) {
    dialogs.Expect("Check Fiber Position");
    dialogs.Expect("Automatic mode finished succesfully.");
    EXPECT_EQ(Run(kTwoSpeeds), AutoRunEnd::Completed);

    const QStringList expected = {
        "AUTOMATIC MODE ON: LOOP 1/3, BREAK 1", "AUTOMATIC MODE ON: LOOP 1/3, BREAK 2",
        "AUTOMATIC MODE ON: LOOP 2/3, BREAK 1", "AUTOMATIC MODE ON: LOOP 2/3, BREAK 2",
        "AUTOMATIC MODE ON: LOOP 3/3, BREAK 1", "AUTOMATIC MODE ON: LOOP 3/3, BREAK 2"};
    EXPECT_EQ(view.starts, expected);
    EXPECT_EQ(RigBreaks(), 6);
    EXPECT_EQ(Inserts(), 6);
    EXPECT_EQ(port->Loader().Withdrawals(), 6);
    ASSERT_EQ(view.rows.size(), 6);
    const QStringList files = FileRows();
    ASSERT_EQ(files.size(), 6);
    const QStringList indexes = {"1:1", "1:2", "2:1", "2:2", "3:1", "3:2"};
    for (int i = 0; i < 6; ++i) {
        const QStringList cells = view.rows[i].split(u',');
        ASSERT_GT(cells.size(), 7);
        EXPECT_EQ(cells[1], indexes[i]) << i;
        // Speed column: the section's ExptSpeed.
        EXPECT_EQ(cells[6], i % 2 == 0 ? "100.0" : "250.0") << i;
        // The row printed is the row the data file got.
        EXPECT_EQ(files[i], view.rows[i]);
    }
    EXPECT_EQ(Param.AutoLoopCount, 1);
    EXPECT_EQ(Param.AutoIndex, 1);
    EXPECT_FALSE(AutoMode.AutoModeRunning);
    EXPECT_EQ(view.entered, 1);
    EXPECT_EQ(view.left, 1);
    EXPECT_EQ(AutoModeStatusText(), "AUTOMATIC MODE OFF");
    // The faceplates end open at the load position, where the last break
    // left them.
    EXPECT_EQ(Motor.MotorPosition, LoadPositionSteps());
}

TEST_F(AutoSequenceTest, OneLoopOfOneSectionMakesExactlyOneBreak) {
    dialogs.Expect("Check Fiber Position");
    dialogs.Expect("finished succesfully");
    EXPECT_EQ(Run("AutoLoops 1\r\nBREAK\r\n"), AutoRunEnd::Completed);
    EXPECT_EQ(RigBreaks(), 1);
    EXPECT_EQ(view.rows.size(), 1);
    EXPECT_EQ(Param.AutoLoopCount, 1);
    EXPECT_EQ(Param.AutoIndex, 1);
}

TEST(AutoParameterCheck, TheLoadingGapMustSuitTheLoaderWidth) {
    struct Case {
        bool wide, extraWide;
        double gap;
        bool recommended;
        double setGap, closing;
    };
    const Case cases[] = {
        {false, false, 20, true, 20, 10},  {false, false, 16, true, 20, 10},
        {false, false, 22, true, 20, 10},  {false, false, 15.9, false, 20, 10},
        {false, false, 22.1, false, 20, 10}, {true, false, 34, true, 40, 15},
        {true, false, 44, true, 40, 15},   {true, false, 45, false, 40, 15},
        {true, true, 45, true, 45, 25},    {true, true, 60, false, 45, 25},
        {true, true, 40, true, 45, 25},    {false, true, 45, false, 20, 10},
    };
    for (const Case& c : cases) {
        Param = Parameters{};
        Param.WideLoader = c.wide;
        Param.ExtraWideLoader = c.extraWide;
        Param.LoadGap = c.gap;
        Param.TestingCount = 1;
        Param.GrooveAngle = 90;
        EXPECT_EQ(AutoParametersRecommended(), c.recommended) << c.wide << c.extraWide << c.gap;
        EXPECT_EQ(RecommendedLoadGap(), c.setGap);
        EXPECT_EQ(ClosingGapMm(), c.closing);
    }
    Param.WideLoader = false;
    Param.LoadGap = 20;
    Param.TestingCount = 2;
    EXPECT_FALSE(AutoParametersRecommended());
    Param.TestingCount = 1;
    Param.GrooveAngle = 89.5;
    EXPECT_FALSE(AutoParametersRecommended());
}

TEST_F(AutoSequenceTest, TheCheckSetsTheRecommendedValuesOrCancelsWithTheRunStillOn) {
    Param.WideLoader = true;
    Param.ExtraWideLoader = true;
    Param.LoadGap = 60;
    Param.TestingCount = 2;
    dialogs.Expect("CHECK PARAMETERS FOR AUTOMATIC MODE", 3);
    const int64_t steps = port->Rig().StepsTaken();
    EXPECT_EQ(Run("AutoLoops 1\r\nBREAK\r\n"), AutoRunEnd::Cancelled);
    EXPECT_EQ(port->Rig().StepsTaken(), steps);
    EXPECT_TRUE(AutoMode.AutoModeRunning);
    EXPECT_EQ(view.left, 0);
    EXPECT_EQ(Param.LoadGap, 60);

    dialogs.Expect("CHECK PARAMETERS FOR AUTOMATIC MODE", 1);
    dialogs.Expect("Check Fiber Position");
    dialogs.Expect("finished succesfully");
    EXPECT_EQ(Run("AutoLoops 1\r\nBREAK\r\n"), AutoRunEnd::Completed);
    EXPECT_EQ(Param.LoadGap, 45);
    EXPECT_EQ(Param.TestingCount, 1);
    EXPECT_EQ(RigBreaks(), 1);
    EXPECT_TRUE(dialogs.Transcript().contains("Groove angle 90\u00B0"));
}

TEST_F(AutoSequenceTest, AStopDuringTheFeedEndsTheRunWithoutClosingTheFaceplates) {
    services.pump.onEveryPump = [this] {
        if (AutoMode.AutoModeRunning && Loader.StatusText.contains("eed"))
            StopAutoMode(view);
    };
    dialogs.Expect("Check Fiber Position");
    EXPECT_EQ(Run(kTwoSpeeds), AutoRunEnd::Stopped);
    services.pump.onEveryPump = nullptr;
    EXPECT_EQ(RigBreaks(), 0);
    EXPECT_EQ(Inserts(), 0);
    EXPECT_EQ(Motor.MotorPosition, LoadPositionSteps());
    EXPECT_EQ(view.left, 1);
    EXPECT_EQ(Param.AutoLoopCount, 1);
    EXPECT_EQ(Param.AutoIndex, 1);
}

// "loop:break" as a program killed now would read them back.
QString CountersOnDisk(const MemorySettings& settings) {
    QString loop, index;
    for (auto it = settings.onDisk.cbegin(); it != settings.onDisk.cend(); ++it) {
        if (it.key().endsWith("/AutoLoopCount"))
            loop = it.value();
        if (it.key().endsWith("/AutoIndex"))
            index = it.value();
    }
    return loop + ":" + index;
}

TEST_F(AutoSequenceTest, TheLoopAndBreakAreOnTheDiskWhileEachBreakIsMade) {
    QStringList seen;
    services.pump.onEveryPump = [this, &seen] {
        const QString now = CountersOnDisk(settings);
        if (seen.isEmpty() || seen.last() != now)
            seen << now;
    };
    dialogs.Expect("Check Fiber Position");
    dialogs.Expect("finished succesfully");
    EXPECT_EQ(Run(kTwoSpeeds), AutoRunEnd::Completed);
    services.pump.onEveryPump = nullptr;
    // A break counts as soon as its rows are kept, before the apparatus is
    // cleared: "1:3" is the end of loop 1, which a resumed run takes as 2:1.
    EXPECT_EQ(seen, QStringList({"1:1", "1:2", "1:3", "2:1", "2:2", "2:3", "3:1", "3:2", "3:3"}));
    // A finished run starts again at the beginning, even after a kill.
    EXPECT_EQ(CountersOnDisk(settings), "1:1");
}

// A run killed while the apparatus is cleared after a break resumes at the
// next break, so the break's fibers are never broken and recorded twice.
TEST_F(AutoSequenceTest, ABreakIsOnTheDiskBeforeTheApparatusIsClearedAfterIt) {
    QStringList whileClearing;
    services.pump.onEveryPump = [this, &whileClearing] {
        if (RigBreaks() == 1 && Motion.Result == MoveResult::Moving &&
            Motion.Title == "MOVING TO FIBER LOAD POSITION" && whileClearing.isEmpty())
            whileClearing << CountersOnDisk(settings);
    };
    dialogs.Expect("Check Fiber Position");
    dialogs.Expect("finished succesfully");
    EXPECT_EQ(Run(kTwoSpeeds), AutoRunEnd::Completed);
    services.pump.onEveryPump = nullptr;
    EXPECT_EQ(whileClearing, QStringList({"1:2"}));
}

TEST_F(AutoSequenceTest, AStopDuringAMoveEndsTheMoveAndTheRunButNotAsAProblem) {
    KeptMail mailer;
    KeepMailIn(mailer);
    const int32_t loadPosition = LoadPositionSteps();
    // Stopped a third of the way into the close on the second fiber.
    services.pump.onEveryPump = [this, loadPosition] {
        if (AutoMode.AutoModeRunning && RigBreaks() == 1 && Motion.Title.startsWith("GO TO") &&
            Motion.Result == MoveResult::Moving && Motor.MotorPosition < loadPosition * 2 / 3)
            StopAutoMode(view);
    };
    dialogs.Expect("Check Fiber Position");
    dialogs.Expect("MOTION INTERRUPTED");
    EXPECT_EQ(Run(kTwoSpeeds), AutoRunEnd::Stopped);
    services.pump.onEveryPump = nullptr;
    Svc().mailer = nullptr;
    EXPECT_EQ(Motion.Result, MoveResult::StoppedByUser);
    const int32_t closingTarget = int32_t(ClosingGapMm() * 1000 / Param.MicronsPerStep);
    EXPECT_GT(Motor.MotorPosition, closingTarget + 100);
    EXPECT_EQ(RigBreaks(), 1);
    EXPECT_TRUE(view.problem.isEmpty()) << view.problem.toStdString();
    EXPECT_EQ(AutoMode.AutoErrorCount, 0);
    EXPECT_TRUE(mailer.sent.isEmpty());
    EXPECT_FALSE(AutoMode.AutoModeRunning);
    EXPECT_EQ(CountersOnDisk(settings), "1:2");
}

// The rig's loader misses its feed number `feed` (counted from 1).
void MissFeed(SimulatedPortIo& port, TestPump& pump, int feed) {
    pump.onEveryPump = [&port, feed, done = false]() mutable {
        if (!done && port.Loader().Inserts() == feed - 1) {
            port.Rig().RequestMissedFeeds(1);
            done = true;
        }
    };
}

TEST_F(AutoSequenceTest, AProblemAtLoopTwoBreakThreeKeepsTheCountersForContinuing) {
    KeptMail mailer;
    KeepMailIn(mailer);
    MissFeed(*port, services.pump, 6);
    dialogs.Expect("Check Fiber Position");
    // The last allowed failure waits for a person, as any unattended move does.
    dialogs.Expect("BREAKS NOT DETECTED");
    EXPECT_EQ(Run("AutoLoops 2\r\nBREAK\r\nBREAK\r\nBREAK\r\n"), AutoRunEnd::Problem);
    services.pump.onEveryPump = nullptr;
    EXPECT_EQ(RigBreaks(), 5);
    EXPECT_EQ(Param.AutoLoopCount, 2);
    EXPECT_EQ(Param.AutoIndex, 3);
    EXPECT_EQ(AutoMode.AutoErrorCount, 1);
    EXPECT_TRUE(AutoMode.AutoModeRunning);  // until the button is pressed again
    EXPECT_EQ(AutoModeStatusText(), "AUTOMATIC MODE ON: LOOP 2/2, BREAK 3 (1 errors)");
    EXPECT_TRUE(view.problem.startsWith("Loop 2 of 2, BREAK 3: breaking the fiber failed: the move "
                                        "ended without a fiber break"))
        << view.problem.toStdString();
    // The unattended move's report, then the problem with the break and why.
    ASSERT_EQ(mailer.sent.size(), 2);
    EXPECT_EQ(mailer.sent[0].subject, "BIVANE Direct: BREAK NOT DETECTED");
    EXPECT_EQ(mailer.sent[1].subject, "BIVANE Direct: Automatic Mode Problem");
    EXPECT_EQ(mailer.sent[1].body,
              "BIVANE Direct reports that Automatic Mode encountered a problem.\r\n" + view.problem);
    Svc().mailer = nullptr;

    StopAutoMode(view);
    EXPECT_FALSE(AutoMode.AutoModeRunning);
    dialogs.Expect("INTERRUPTED AUTOMATIC EXPERIMENT", 1);
    EXPECT_TRUE(ConfirmCounters());
    EXPECT_EQ(Param.AutoLoopCount, 2);
    EXPECT_EQ(Param.AutoIndex, 3);
}

TEST_F(AutoSequenceTest, EachFaultOfTheRigStopsTheRunWithItsReason) {
    struct Case {
        const char* fault;
        std::function<void(BendRig&)> request;
        const char* box;
        const char* reason;
    };
    const Case cases[] = {
        {"missed feed", [](BendRig& rig) { rig.RequestMissedFeeds(1); }, "BREAKS NOT DETECTED",
         "breaking the fiber failed: the move ended without a fiber break"},
        {"unbreakable fiber", [](BendRig& rig) { rig.RequestUnbreakableFibers(1); },
         "BREAKS NOT DETECTED", "breaking the fiber failed: the move ended without a fiber break"},
        // Both limit lines fall in local control: the drive sees a hard limit.
        {"local control", [](BendRig& rig) { rig.RequestLocalControlAfterSteps(2000); },
         "HARD LIMIT", "opening to the fiber load position failed: a hard limit was met"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        c.request(port->Rig());
        dialogs.Expect("Check Fiber Position");
        dialogs.Expect(c.box);
        EXPECT_EQ(Run("AutoLoops 1\r\nBREAK\r\n"), AutoRunEnd::Problem);
        EXPECT_EQ(view.problem, QString("Loop 1 of 1, BREAK 1: ") + c.reason + " (error 1 of 1)");
        EXPECT_EQ(RigBreaks(), 0);
        // Ready for the next case: remote control, the faceplates at zero.
        StopAutoMode(view);
        port->Rig().ClearFaultRequests();
        port->Rig().SetLocalControl(false);
        port->Rig().WithdrawFibers();
        ASSERT_EQ(Move(-200000, 5000, kStopWatchDisable, 0, "Zero"), MoveResult::Contact);
        Motor.MotorPosition = 0;
    }
}

TEST_F(AutoSequenceTest, AFailedBreakIsTriedAgainWhileErrorsRemainAndCounted) {
    Param.AutoMaxErrorCount = 3;
    MissFeed(*port, services.pump, 2);
    dialogs.Expect("Check Fiber Position");
    dialogs.Expect("finished succesfully");
    EXPECT_EQ(Run("AutoLoops 1\r\nBREAK\r\nBREAK\r\nBREAK\r\n"), AutoRunEnd::Completed);
    services.pump.onEveryPump = nullptr;
    // Nobody had to click the failed move's box away.
    EXPECT_FALSE(dialogs.Transcript().contains("Not all breaks detected"));
    EXPECT_EQ(RigBreaks(), 3);
    EXPECT_EQ(Inserts(), 4);
    EXPECT_EQ(view.rows.size(), 3);
    const QStringList expected = {"AUTOMATIC MODE ON: LOOP 1/1, BREAK 1",
                                  "AUTOMATIC MODE ON: LOOP 1/1, BREAK 2",
                                  "AUTOMATIC MODE ON: LOOP 1/1, BREAK 2 (1 errors)",
                                  "AUTOMATIC MODE ON: LOOP 1/1, BREAK 3 (1 errors)"};
    EXPECT_EQ(view.starts, expected);
}

TEST_F(AutoSequenceTest, ADataFileLostMidRunOffersTheExportAndTheRunGoesOn) {
    // After the first row the data file can no longer be written (a folder
    // stands in its place, which even the superuser cannot append to).
    services.pump.onEveryPump = [this] {
        if (view.rows.size() == 1 && QFileInfo(Path("results.dat")).isFile()) {
            QFile::rename(Path("results.dat"), Path("kept.dat"));
            QDir(dir.path()).mkdir("results.dat");
        }
    };
    dialogs.Expect("Check Fiber Position");
    for (const char* name : {"export2.csv", "export3.csv"}) {
        dialogs.Expect("ERROR WRITING RESULTS TO FILE", Mb::Yes);
        dialogs.ExpectInput("OPEN FILE FOR EXPORT", Path(name));
    }
    dialogs.Expect("finished succesfully");
    EXPECT_EQ(Run("AutoLoops 1\r\nBREAK\r\nBREAK\r\nBREAK\r\n"), AutoRunEnd::Completed);
    services.pump.onEveryPump = nullptr;
    EXPECT_EQ(RigBreaks(), 3);
    EXPECT_EQ(ReadFile("kept.dat").count("\r\n"), 2);  // header and the first row
    // The last export holds every row of the run.
    const QByteArray exported = ReadFile("export3.csv");
    for (const char* index : {",1:1,", ",1:2,", ",1:3,"}) EXPECT_TRUE(exported.contains(index));
}

TEST_F(AutoSequenceTest, RowsRecordedNowhereStopTheRunBeforeTheNextFiber) {
    // The data file takes the first row only, and the export offered then
    // cannot be written either (its folder does not exist).
    int appends = 0;
    SafeFiles.FailFileStep = [&appends](FileStep step) {
        return step == FileStep::AppendOpen && ++appends > 1;
    };
    dialogs.Expect("Check Fiber Position");
    dialogs.Expect("ERROR WRITING RESULTS TO FILE", Mb::Yes);
    dialogs.ExpectInput("OPEN FILE FOR EXPORT", Path("no/such/folder/export.csv"));
    dialogs.Expect("ERROR WRITING EXPORT FILE");
    dialogs.Expect("RESULTS NOT RECORDED");
    EXPECT_EQ(Run("AutoLoops 1\r\nBREAK\r\nBREAK\r\nBREAK\r\n"), AutoRunEnd::Problem);
    SafeFiles.FailFileStep = nullptr;
    EXPECT_EQ(RigBreaks(), 2);
    // Only the row the file holds was shown as a result.
    EXPECT_EQ(view.rows, FileRows());
    EXPECT_EQ(view.rows.size(), 1);
    EXPECT_TRUE(view.exported.isEmpty());
    EXPECT_EQ(view.problem,
              "Loop 1 of 1, BREAK 2: the result of the break is neither in the data file nor in "
              "an export");
    EXPECT_TRUE(dialogs.Last().text.startsWith(view.problem));
    // The counters stay at the break whose row is lost.
    EXPECT_EQ(Param.AutoLoopCount, 1);
    EXPECT_EQ(Param.AutoIndex, 2);
    EXPECT_TRUE(AutoMode.AutoModeRunning);
}

TEST_F(AutoSequenceTest, AShortfallKeepsTheRowsOfTheFibersThatBrokeAndSaysHowMany) {
    KeptMail mailer;
    KeepMailIn(mailer);
    Param.AutoMaxErrorCount = 2;
    dialogs.Expect("Check Fiber Position");
    dialogs.Expect("BREAKS NOT DETECTED");
    // The loader feeds one fiber where the section breaks two.
    EXPECT_EQ(Run("AutoLoops 1\r\nBREAK\r\nTestingCount 2\r\n"), AutoRunEnd::Problem);
    Svc().mailer = nullptr;
    EXPECT_EQ(RigBreaks(), 2);
    // A row for each fiber that broke, shown as the file holds it.
    const QStringList files = FileRows();
    ASSERT_EQ(files.size(), 2);
    for (const QString& row : files) EXPECT_EQ(row.split(u',').value(1), "1:1");
    EXPECT_EQ(view.rows, files);
    const QString why = "Loop 1 of 1, BREAK 1: breaking the fiber failed: 1 of 2 fibers broke";
    EXPECT_EQ(view.retries, QStringList{why + " (error 1 of 2)"});
    EXPECT_EQ(view.problem, why + " (error 2 of 2)");
    QStringList bodies;
    for (const MailMessage& mail : mailer.sent)
        if (mail.subject.endsWith("BREAK FAILED") || mail.subject.endsWith("Problem"))
            bodies << mail.body;
    ASSERT_EQ(bodies.size(), 2);
    for (const QString& body : bodies)
        EXPECT_TRUE(body.contains("1 of 2 fibers broke")) << body.toStdString();
}

TEST_F(AutoSequenceTest, RowsAreDatedByTheProgramsClock) {
    // Three hours of the program's clock pass between the two breaks.
    bool advanced = false;
    services.pump.onEveryPump = [this, &advanced] {
        if (view.rows.size() == 1 && !advanced) {
            clock.AdvanceSeconds(3 * 3600);
            advanced = true;
        }
    };
    dialogs.Expect("Check Fiber Position");
    dialogs.Expect("finished succesfully");
    EXPECT_EQ(Run("AutoLoops 1\r\nBREAK\r\nBREAK\r\n"), AutoRunEnd::Completed);
    services.pump.onEveryPump = nullptr;
    ASSERT_TRUE(advanced);
    const QStringList files = FileRows();
    ASSERT_EQ(files.size(), 2);
    QList<QDateTime> breaks, starts;
    for (const QString& row : files) {
        const QStringList cells = row.split(u',');
        ASSERT_GT(cells.size(), 14);
        breaks << QDateTime::fromString("20" + cells[11] + " " + cells[12], "yyyy/MM/dd HH:mm:ss");
        starts << QDateTime::fromString("20" + cells[14].right(17), "yyyy/MM/dd HH:mm:ss");
    }
    ASSERT_TRUE(breaks[0].isValid() && breaks[1].isValid() && starts[1].isValid());
    const qint64 apart = breaks[0].secsTo(breaks[1]);
    EXPECT_GE(apart, 3 * 3600);
    EXPECT_LT(apart, 3 * 3600 + 600);
    EXPECT_GE(breaks[0].secsTo(starts[1]), 3 * 3600);
}

TEST_F(AutoSequenceTest, StatusMailsGoOutEveryTwoBreaksOfTheRunAndTheFinishMailLast) {
    SmtpTestServer server;
    ASSERT_TRUE(server.Running());
    CurlMailer mailer;
    Svc().mailer = &mailer;
    Param.EmailSMTPServer = "127.0.0.1";
    Param.EmailSMTPPort = server.Port();
    Param.EmailFrom = "rig@lab.example";
    Param.EmailTo = "ann@lab.example";
    Param.EmailSend = true;
    Param.EmailSendEvery = 2;
    // Counted from the start of the run, which begins mid-script.
    Param.AutoIndex = 2;
    AutoMode.EmailSinceLast = 0;
    dialogs.Expect("Check Fiber Position");
    dialogs.Expect("finished succesfully");
    EXPECT_EQ(Run(kTwoSpeeds), AutoRunEnd::Completed);
    Svc().mailer = nullptr;

    QStringList subjects;
    for (const ReceivedMail& mail : server.Messages()) {
        const qsizetype at = mail.data.indexOf("Subject: ");
        subjects << QString::fromUtf8(mail.data.mid(at + 9, mail.data.indexOf("\r\n", at) - at - 9));
    }
    const QStringList expected = {"BIVANE Direct: Loop 2 of 3, break 1",
                                  "BIVANE Direct: Loop 3 of 3, break 1",
                                  "BIVANE Direct: Automatic Mode Finished"};
    EXPECT_EQ(subjects, expected);
}

}  // namespace

/*
 * Drives Main through start-up with recorded windows, a recording printer port and stored
 * settings. It checks the order of the window stages, the loader's starting state, the
 * single-instance lock, the precision-timer limit, debug mode, the zero window, and the shut-down
 * and end-program paths. Windows are recorded rather than shown. Each dialog is matched against a
 * title queued with dialogs.Expect before the call that shows it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "auto/Loader.h"
#include "seams/Services.h"
#include "startup/Startup.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "platform/InstanceLock.h"
#include "support/ProgramFixture.h"
#include "support/RecordingPortIo.h"
#include "hw/LoaderPort.h"
#include "hw/Motor.h"

namespace {

// Records each window call in order so tests can compare the stage sequence. The zero window
// either sets the motor zero, as a person finishing it would, or leaves it unset.
class RecordingWindows : public AppWindows {
public:
    void ShowSplash() override { calls << "ShowSplash"; }
    void UnloadSplash() override { calls << "UnloadSplash"; }
    void LoadMainWindow() override { calls << "LoadMainWindow"; }
    void ShowMainWindow() override { calls << "ShowMainWindow"; }
    void ShowPosition() override { calls << "ShowPosition"; }
    void FillMainWindowFields() override { calls << "FillMainWindowFields"; }
    void OpenDataFileCommand() override { calls << "OpenDataFileCommand"; }
    // When zeroWindowSetsZero is false, start-up sees a zero window closed without a zero.
    void ShowZeroWindow() override {
        calls << "ShowZeroWindow";
        if (zeroWindowSetsZero)
            Motor.ZeroValid = true;
    }
    void ShowHardwareWindow() override { calls << "ShowHardwareWindow"; }
    bool zeroWindowSetsZero = true;
    QStringList calls;
};

// Each test starts with one active printer port at base 0x378, stored as port 1 in the settings.
// Its unload handler runs ShutDown and exits with the program's status only when the shut-down
// goes ahead.
class StartupTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ASSERT_TRUE(runtime.isValid());
        // Owner-only permissions, as the XDG standard expects of a runtime directory, are set
        // before XDG_RUNTIME_DIR points at the fresh temporary directory.
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        // One printer port, already chosen in an earlier run.
        Svc().portIo = &port;
        port.activeDevices = {"HW32Device1"};
        port.bases = {0x378};
        settings.values["BIVANE Direct/LPTnum"] = "1";
        // The main window's unload handler is the shut-down.
        services.process.onUnload = [] {
            if (ShutDown())
                Svc().process->Exit(ProgramExitStatus());
        };
    }
    QTemporaryDir runtime;
    RecordingPortIo port;
    RecordingWindows windows;
    // This is the lock Main claims for this copy; a second InstanceLock holding the same name
    // makes Main give up.
    InstanceLock lock;
};

// The expected data-file prompt; its \r\n breaks are compared exactly.
const char* const kOpenDataFile =
    "BIVANE Direct must be connected to a data file which is used for\r\n"
    "saving all experimental data. Please choose an existing data\r\n"
    "file or enter the name of a new file";

// A normal start. ShowPosition comes twice, after the main window loads and again after it is
// shown. The splash goes only after the fields are filled, just before the data file is asked for.
TEST_F(StartupTest, RunsItsStagesInOrderAndAsksForADataFile) {
    dialogs.Expect("OPEN DATA FILE");
    EXPECT_TRUE(Main(ProgramKind::BivaneDirect, windows, lock));
    EXPECT_EQ(dialogs.Last().text, kOpenDataFile);
    EXPECT_EQ(dialogs.Last().style, Mb::Exclamation);
    EXPECT_EQ(windows.calls,
              QStringList({"ShowSplash", "LoadMainWindow", "ShowPosition", "ShowZeroWindow",
                           "ShowMainWindow", "ShowPosition", "FillMainWindowFields", "UnloadSplash",
                           "OpenDataFileCommand"}));
    // Set by RecordingWindows when the zero window ran.
    EXPECT_TRUE(Motor.ZeroValid);
    EXPECT_EQ(Prog.ProgramTitle, "BIVANE Direct - Control Program for Two-Point Bend Apparatus");
}

// With an insert length of 150 and the wide loader stored, start-up writes only zeros to the
// loader port and picks the wave-drive sequence.
TEST_F(StartupTest, TheLoaderStartsReleasedInWaveDriveWithTheStoredInsertLength) {
    settings.values["BIVANE Direct/InsertLength"] = "150";
    settings.values["BIVANE Direct/WideLoader"] = "True";
    dialogs.Expect("OPEN DATA FILE");
    EXPECT_TRUE(Main(ProgramKind::BivaneDirect, windows, lock));
    // Only writes to the loader's base address are kept; writes start-up makes to other addresses
    // are ignored.
    std::vector<RecordingPortIo::Write> loaderWrites;
    for (const RecordingPortIo::Write& w : port.writes)
        if (w.address == 0x378)
            loaderWrites.push_back(w);
    // All coils off, then each motor released.
    EXPECT_EQ(loaderWrites, (std::vector<RecordingPortIo::Write>(3, {0x378, 0})));
    EXPECT_EQ(LoaderPort.ActiveSequence, kWaveDriveSequence);
    EXPECT_EQ(LoaderPort.LoaderStepPeriod, 26);
    // Taken without a word: 150/2 + 10 + 9 + 25 for the wide loader.
    EXPECT_FLOAT_EQ(Loader.InsertLength, 150);
    // The withdraw length is derived from the insert length and the wide-loader flag, so changing
    // either moves this value.
    EXPECT_FLOAT_EQ(Loader.WithdrawLength, 119);
}

// While another lock holds the name, Main shows a critical message and returns false. Only the
// splash is shown and hidden, and the first holder's lock file still exists.
TEST_F(StartupTest, ASecondInstanceClosesWithoutTouchingTheFirst) {
    InstanceLock first;
    ASSERT_TRUE(first.TryClaim("BIVANE Direct"));
    dialogs.Expect("THIS INSTANCE OF BIVANE Direct IS CLOSING");
    EXPECT_FALSE(Main(ProgramKind::BivaneDirect, windows, lock));
    EXPECT_EQ(dialogs.Last().text,
              "Only one instance of BIVANE Direct is permitted\r\n at a time. This instance is "
              "terminating.");
    EXPECT_EQ(dialogs.Last().style, Mb::Critical);
    EXPECT_EQ(windows.calls, QStringList({"ShowSplash", "UnloadSplash"}));
    EXPECT_TRUE(QFile::exists(first.Path()));
}

// openApparatus is the optional fourth argument of Main. It writes into the same call list, so its
// place among the window stages can be checked.
TEST_F(StartupTest, TheApparatusIsOpenedOnlyByTheOneRunningCopy) {
    auto openApparatus = [this] { windows.calls << "OpenApparatus"; };
    {
        InstanceLock first;
        ASSERT_TRUE(first.TryClaim("BIVANE Direct"));
        dialogs.Expect("THIS INSTANCE OF BIVANE Direct IS CLOSING");
        EXPECT_FALSE(Main(ProgramKind::BivaneDirect, windows, lock, openApparatus));
        EXPECT_EQ(windows.calls, QStringList({"ShowSplash", "UnloadSplash"}));
    }
    windows.calls.clear();
    dialogs.Expect("OPEN DATA FILE");
    EXPECT_TRUE(Main(ProgramKind::BivaneDirect, windows, lock, openApparatus));
    // Opened after the check, before the main window loads.
    EXPECT_EQ(windows.calls.mid(0, 3),
              QStringList({"ShowSplash", "OpenApparatus", "LoadMainWindow"}));
}

// The limit is inclusive: 49999 ticks per second ends the program and 50000 lets it go on. A
// frequency of 0 gets the no-precision-timer message instead.
TEST_F(StartupTest, TheCounterMustReachFiftyThousandTicksPerSecond) {
    struct Case {
        int64_t frequency;
        const char* text;  // nullptr: start-up goes on
    } cases[] = {
        {0,
         "This computer does not implement a precision timer.\rThe BIVANE Direct program can not "
         "be run on this computer. \rPlease try running BIVANE Direct on a newer computer."},
        {49999,
         "The high precision timer does not run fast enough on this\rcomputer for the BIVANE "
         "Direct program to run smoothly. \rPlease try running BIVANE Direct on a faster "
         "computer."},
        {50000, nullptr},
    };
    for (const Case& c : cases) {
        StartAs(ProgramKind::BivaneDirect);
        Svc().portIo = &port;
        clock.SetFrequency(c.frequency);
        // A fresh lock for each case, released at the end of the iteration, so one case's claim
        // does not meet the next.
        InstanceLock own;
        if (c.text) {
            dialogs.Expect("PROGRAM ENDING");
            EXPECT_THROW(Main(ProgramKind::BivaneDirect, windows, own), ProgramEnded);
            EXPECT_EQ(dialogs.Last().text, c.text);
            EXPECT_EQ(dialogs.Last().style, Mb::Critical);
        } else {
            dialogs.Expect("OPEN DATA FILE");
            EXPECT_TRUE(Main(ProgramKind::BivaneDirect, windows, own));
        }
    }
}

// ForceDebug in the settings gives three beeps that take time on the test clock. There is no zero
// window, yet the zero counts as valid. The shut-down asks nothing and stores no DebugMode value.
TEST_F(StartupTest, ForceDebugBeepsThreeTimesAndSkipsZeroAndTheExitQuestion) {
    settings.values["BIVANE Direct/ForceDebug"] = "True";
    const int64_t before = clock.Peek();
    dialogs.Expect("OPEN DATA FILE");
    EXPECT_TRUE(Main(ProgramKind::BivaneDirect, windows, lock));
    EXPECT_EQ(services.sound.calls, QStringList({"Beep", "Beep", "Beep"}));
    // The three beeps must advance the test clock by at least 0.4e9 of its units, so they cannot
    // all go at once.
    EXPECT_GE(clock.Peek() - before, int64_t(0.4e9));
    EXPECT_TRUE(Param.DebugMode);  // loading the parameters keeps it
    EXPECT_FALSE(windows.calls.contains("ShowZeroWindow"));
    EXPECT_TRUE(Motor.ZeroValid);
    EXPECT_TRUE(ShutDown());  // no question asked
    EXPECT_FALSE(settings.values.contains("BIVANE Direct/DebugMode"));
}

// Closing the zero window without a zero ends start-up through ProgramEnded with kEndedStatus and
// no dialog. A ZeroValid left set beforehand must not count.
TEST_F(StartupTest, LeavingTheZeroWindowWithoutZeroEndsSilently) {
    windows.zeroWindowSetsZero = false;
    Motor.ZeroValid = true;  // left from before: start-up does not count on it
    // -1 remains if Main returns instead of throwing, so the status check below then fails.
    int status = -1;
    try {
        Main(ProgramKind::BivaneDirect, windows, lock);
    } catch (const ProgramEnded& ended) {
        status = ended.code;
    }
    // Not a success: a run without windows must be able to tell.
    EXPECT_EQ(status, kEndedStatus);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(windows.calls.contains("ShowMainWindow"));
}

// No to the exit question returns false and writes nothing. Yes writes the parameters, with
// MaxStepRate stored under the DirectMaxStepRate key.
TEST_F(StartupTest, ExitQuestionNoKeepsRunningYesSavesEverything) {
    LoadParameters();
    Param.SpecimenCount = 12;
    Param.MaxStepRate = 1500;
    dialogs.Expect("EXIT PROGRAM", Mb::No);
    EXPECT_FALSE(ShutDown());
    EXPECT_EQ(dialogs.Last().text, "Are you sure you want to exit the program?");
    EXPECT_EQ(dialogs.Last().style, Mb::YesNo | Mb::Question);
    EXPECT_FALSE(settings.values.contains("BIVANE Direct/SpecimenCount"));

    dialogs.Expect("EXIT PROGRAM", Mb::Yes);
    EXPECT_TRUE(ShutDown());
    EXPECT_EQ(settings.values.value("BIVANE Direct/SpecimenCount"), "12");
    EXPECT_EQ(settings.values.value("BIVANE Direct/DirectMaxStepRate"), "1500");
}

// EndProgram shows its critical message, unloads the main window once, stores the settings and
// throws ProgramEnded carrying kEndedStatus, all without the exit question.
TEST_F(StartupTest, EndProgramShowsItsMessageOnceAndShutsDownWithoutAsking) {
    LoadParameters();
    dialogs.Expect("NO PRINTER PORTS");
    int status = -1;
    try {
        EndProgram("No ports.", "NO PRINTER PORTS");
    } catch (const ProgramEnded& ended) {
        status = ended.code;
    }
    EXPECT_EQ(status, kEndedStatus);
    EXPECT_EQ(dialogs.Last().style, Mb::Critical);
    // Ending stays set, which is what keeps the second call below from showing anything.
    EXPECT_TRUE(ProgramEndGlobals.Ending);
    EXPECT_EQ(services.process.unloads, 1);
    EXPECT_TRUE(settings.values.contains("BIVANE Direct/SpecimenCount"));

    // A program already ending has said why: a second end shows nothing.
    EXPECT_THROW(EndProgram("Again.", "NO PRINTER PORTS"), ProgramEnded);
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

}  // namespace

/*
 * Checks the console process control. Before MainLoaded, UnloadAllWindows does nothing. After it,
 * the EXIT PROGRAM answer either saves the parameters and exits with code 0 or leaves everything
 * running. EndProgram saves and exits with kEndedStatus after showing its one message. RecordedEnd
 * records each exit code and throws ProgramEnded, so no call returns past an exit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/ConsoleProcessControl.h"
#include "params/ParameterTable.h"
#include "seams/Services.h"
#include "startup/ProgramEnd.h"
#include "support/ProgramFixture.h"

namespace {

// Leaving the process is recorded; as the real exit, it does not return.
class RecordedEnd : public ConsoleProcessControl {
public:
    void Exit(int code) override {
        exits.push_back(code);
        // Throwing keeps the code under test from running on after an exit, as it could not after
        // a real one.
        throw ProgramEnded{code};
    }
    std::vector<int> exits;
};

class ConsoleProcessControlTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        LoadParameters();
        // Routes the services' process control to the recorder, so EndProgram's exit reaches it.
        Svc().process = &process;
    }
    bool ParametersSaved() const {
        // Parameters count as saved once any settings key ends in /DirectMaxStepRate.
        for (auto it = settings.values.cbegin(); it != settings.values.cend(); ++it)
            if (it.key().endsWith("/DirectMaxStepRate"))
                return true;
        return false;
    }
    RecordedEnd process;
};

TEST_F(ConsoleProcessControlTest, BeforeTheMainStateIsLoadedNothingIsShutDown) {
    process.UnloadAllWindows();
    EXPECT_TRUE(process.exits.empty());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(ParametersSaved());
}

TEST_F(ConsoleProcessControlTest, OnceLoadedUnloadingShutsDownAndLeaves) {
    process.MainLoaded();
    dialogs.Expect("EXIT PROGRAM", Mb::Yes);
    EXPECT_THROW(process.UnloadAllWindows(), ProgramEnded);
    EXPECT_EQ(process.exits, std::vector<int>{0});
    EXPECT_TRUE(ParametersSaved());
}

TEST_F(ConsoleProcessControlTest, ARefusedShutDownLeavesTheProgramRunning) {
    process.MainLoaded();
    dialogs.Expect("EXIT PROGRAM", Mb::No);
    process.UnloadAllWindows();
    EXPECT_TRUE(process.exits.empty());
    EXPECT_FALSE(ParametersSaved());
}

// An ended program stores its parameters as a closed main window would,
// and leaves with the status of a run that could not go on.
TEST_F(ConsoleProcessControlTest, AnEndedProgramIsShutDownWithTheEndedStatus) {
    process.MainLoaded();
    dialogs.Expect("NO PRINTER PORTS");
    EXPECT_THROW(EndProgram("No ports.", "NO PRINTER PORTS"), ProgramEnded);
    EXPECT_EQ(process.exits, std::vector<int>{kEndedStatus});
    EXPECT_TRUE(ParametersSaved());
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

}  // namespace

/*
 * Checks what shut-down tells the person about saving settings. A store whose flush fails brings a
 * warning naming its location after the exit question. A store that saves adds nothing beyond the
 * exit question.
 */
#include <gtest/gtest.h>

#include "seams/Services.h"
#include "startup/Startup.h"
#include "params/ParameterTable.h"
#include "support/ProgramFixture.h"

namespace {

// A store whose writes never reach the disk.
class UnwritableSettings : public MemorySettings {
public:
    // Answering false from Flush is what makes ShutDown show the SETTINGS NOT SAVED warning with
    // the text from Location.
    bool Flush() override { return false; }
    QString Location() const override { return "/home/lab/.config/Korvane/Korvane.ini"; }
};

class ShutDownSettingsTest : public ProgramFixture {};

TEST_F(ShutDownSettingsTest, SettingsThatCannotBeWrittenAreReportedAtExit) {
    UnwritableSettings unwritable;
    Svc().settings = &unwritable;
    LoadParameters();
    dialogs.Expect("EXIT PROGRAM", Mb::Yes).Expect("SETTINGS NOT SAVED");
    EXPECT_TRUE(ShutDown());
    EXPECT_EQ(dialogs.Last().text,
              "The settings could not be saved to\r\n/home/lab/.config/Korvane/Korvane.ini\r\n\r\n"
              "Settings changed while the program was running have been lost.");
    EXPECT_EQ(dialogs.Last().style, Mb::Exclamation);
    Svc().settings = &settings;

    // Settings that were written go without a word.
    dialogs.Expect("EXIT PROGRAM", Mb::Yes);
    EXPECT_TRUE(ShutDown());
    // Three dialogs in all: the first exit question, the warning, and this second exit question.
    EXPECT_EQ(dialogs.shown.size(), 3u);
}

}  // namespace

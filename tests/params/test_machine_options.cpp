// The options window's logic: the break sounds offered from the sound
// folder, and the experiment speed that follows the maximum step rate down.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "program/WritableProgramGlobals.h"
#include "params/MachineOptions.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "support/ProgramFixture.h"

namespace {

// Points the program folder at a fresh temporary folder. Its sound subfolder holds two empty
// files, one with an upper-case extension, plus one subfolder, so every test sees the same sound
// list.
class MachineOptionsTest : public ProgramFixture {
protected:
    // AppPath is changed before any file is made because SoundFolder() is only called after it
    // points at the temporary folder. A failed ASSERT here ends setup early.
    void SetUp() override {
        ProgramFixture::SetUp();
        LoadParameters();
        ASSERT_TRUE(dir.isValid());
        WritableProgramGlobals().AppPath = dir.path();
        QDir(dir.path()).mkdir("Sounds");
        for (const char* name : {"Chime.wav", "Horn.WAV"}) {
            QFile file(SoundFolder() + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QDir(SoundFolder()).mkdir("not a sound");  // folders are not offered
    }
    QTemporaryDir dir;
};

TEST_F(MachineOptionsTest, TheSoundListOffersTheFolderAndSelectsTheStoredSound) {
    struct Case {
        QString stored;
        QString selected;  // the entry selected
        QString after;     // BreakSound afterwards
    };
    const Case cases[] = {
        {"Beep", "Beep (default)", "Beep"},
        {"horn.wav", "Horn.WAV", "horn.wav"},  // names match in any letter case
        {"Chime.wav", "Chime.wav", "Chime.wav"},
        {"Gone.wav", "Beep (default)", "Beep"},  // no longer in the folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // The entries keep the folder's spelling of a name, while BreakSound keeps the spelling
        // that was stored when it matches in another letter case.
        Param.BreakSound = c.stored;
        const SoundChoices choices = BuildSoundChoices();
        ASSERT_EQ(choices.entries.size(), 3);
        EXPECT_EQ(choices.entries[0], "Beep (default)");
        EXPECT_TRUE(choices.entries.contains("Chime.wav"));
        EXPECT_TRUE(choices.entries.contains("Horn.WAV"));
        EXPECT_EQ(choices.entries[choices.selected], c.selected);
        EXPECT_EQ(Param.BreakSound, c.after);
    }
    const SoundChoices choices = BuildSoundChoices();
    ChooseBreakSound(choices, int(choices.entries.indexOf("Horn.WAV")));
    EXPECT_EQ(Param.BreakSound, "Horn.WAV");
    // Index 0 is the default entry, and choosing it stores the plain name Beep rather than the
    // label shown.
    ChooseBreakSound(choices, 0);
    EXPECT_EQ(Param.BreakSound, "Beep");
}

TEST_F(MachineOptionsTest, AMissingSoundFolderOffersTheBeepAlone) {
    WritableProgramGlobals().AppPath = dir.filePath("elsewhere");
    Param.BreakSound = "Chime.wav";
    const SoundChoices choices = BuildSoundChoices();
    EXPECT_EQ(choices.entries, QStringList{"Beep (default)"});
    EXPECT_EQ(Param.BreakSound, "Beep");
}

// At 0.5 µm per step, 2000 steps/s allow 1000 µm/s, which is above 900, so nothing changes. Once
// 1500 steps/s is accepted, the speed is capped at 1500 × 0.5 = 750.
TEST_F(MachineOptionsTest, ALowerStepRateTakesTheExperimentSpeedDown) {
    Param.MicronsPerStep = 0.5;
    Param.ExptSpeed = 900;
    Param.MaxStepRate = 2000;  // 1000 µm/s: the speed stays
    LimitExptSpeedToStepRate();
    EXPECT_EQ(Param.ExptSpeed, 900);
    QString text = "1500";  // as typed into the options window
    // profValidate returns false when it accepts the text, and it stores the new rate then.
    ASSERT_FALSE(profValidate("MaxStepRate", text));
    LimitExptSpeedToStepRate();
    EXPECT_EQ(Param.ExptSpeed, 750);
}

}  // namespace

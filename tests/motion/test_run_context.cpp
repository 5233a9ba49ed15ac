// The run around a move as the move sees it: a move's problem goes to the
// installed context's mail before any box, the box is left out while a retry
// is pending, and without an installed context nobody is mailed.

#include <gtest/gtest.h>

#include <QStringList>

#include "motion/Motion.h"
#include "motion/RunContext.h"
#include "support/ProgramFixture.h"

namespace {

class RecordingRun : public RunContext {
public:
    explicit RecordingRun(const ScriptedDialogs& dialogs) : dialogs_(dialogs) {}
    bool AutomaticRun() const override { return true; }
    bool RetryPending() const override { return retry; }
    void MailProblem(const QString& subject, const QString& body) override {
        mails << subject + " | " + body;
        boxesBeforeMail.push_back(dialogs_.shown.size());
    }
    bool retry = false;
    QStringList mails;
    std::vector<size_t> boxesBeforeMail;

private:
    const ScriptedDialogs& dialogs_;
};

using RunContextTest = ProgramFixture;

TEST_F(RunContextTest, AProblemIsMailedBeforeItsBoxAndNotBoxedWhileARetryIsPending) {
    RecordingRun run(dialogs);
    {
        const RunContextInstaller installed(run);
        EXPECT_TRUE(CurrentRunContext().AutomaticRun());
        run.retry = true;
        TellMoveProblem("HARD LIMIT", "Hard limit detected", "HARD LIMIT");
        EXPECT_TRUE(dialogs.shown.empty());
        run.retry = false;
        dialogs.Expect("BREAK DETECTED");
        TellMoveProblem("BREAK DETECTED", "Unexpected break detected", "A BREAK");
        EXPECT_EQ(dialogs.Last().text, "Unexpected break detected");
        EXPECT_EQ(dialogs.Last().style, Mb::Exclamation);
    }
    EXPECT_EQ(run.mails, QStringList({"HARD LIMIT | Hard limit detected",
                                      "A BREAK | Unexpected break detected"}));
    EXPECT_EQ(run.boxesBeforeMail, (std::vector<size_t>{0, 0}));

    // The installer gone, the default context answers: no run, nobody mailed.
    EXPECT_FALSE(CurrentRunContext().AutomaticRun());
    EXPECT_FALSE(CurrentRunContext().RetryPending());
    dialogs.Expect("HARD LIMIT");
    TellMoveProblem("HARD LIMIT", "Hard limit detected", "HARD LIMIT");
    EXPECT_EQ(run.mails.size(), 2);
}

TEST_F(RunContextTest, AnInnerInstallerGivesTheOuterContextBack) {
    RecordingRun outer(dialogs);
    RecordingRun inner(dialogs);
    const RunContextInstaller outerInstalled(outer);
    {
        const RunContextInstaller innerInstalled(inner);
        EXPECT_EQ(&CurrentRunContext(), &inner);
    }
    EXPECT_EQ(&CurrentRunContext(), &outer);
}

}  // namespace

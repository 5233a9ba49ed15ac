#include <gtest/gtest.h>

#include "app/ConsoleDialogs.h"

namespace {

// A run without windows takes each question's default answer, except where
// the default would have it wait for ever on something only a person at the
// computer can do.
TEST(ConsoleDialogsTest, QuestionsTakeTheirDefaultUnlessNobodyCouldActOnIt) {
    ConsoleDialogs dialogs;
    struct Case {
        const char* title;
        int style;
        int answer;
    } cases[] = {
        {"CONTINUE?", Mb::YesNo | Mb::Question, Mb::Yes},
        {"CONTINUE?", Mb::YesNo | Mb::Question | Mb::DefaultButton2, Mb::No},
        {"COMMUNICATIONS TIMEOUT", Mb::RetryCancel, Mb::Retry},
        {"HARDWARE DRIVER NOT INSTALLED", Mb::YesNo | Mb::Critical, Mb::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(dialogs.MsgBox("text", c.style, c.title), c.answer);
    }
    // Scanning again for a controller that was not found: nobody has checked
    // its cable, so the scan is not repeated.
    EXPECT_EQ(dialogs.MsgBox("No System Controller found!  Re-scan?\r\rMake sure:",
                             Mb::YesNo | Mb::Question, QString()),
              Mb::No);
}

// The choice after the stored controller port failed: the first time the
// default scan; asked again (the scan found nothing), the run goes on
// without the controller instead of scanning for ever.
TEST(ConsoleDialogsTest, TheControllerChoiceScansOnceThenGoesOnWithout) {
    ConsoleDialogs dialogs;
    MyMsgBoxRequest box;
    box.title = "SCAN FOR SYSTEM CONTROLLER";
    box.buttons = {"&Scan", "&Continue", "&Exit program", QString()};
    EXPECT_EQ(dialogs.MyMsgBox(box), 1);
    EXPECT_EQ(dialogs.MyMsgBox(box), 2);
    EXPECT_EQ(dialogs.MyMsgBox(box), 2);
    box.title = "ANOTHER QUESTION";
    EXPECT_EQ(dialogs.MyMsgBox(box), 1);
}

}  // namespace

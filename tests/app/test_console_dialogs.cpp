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
}

}  // namespace

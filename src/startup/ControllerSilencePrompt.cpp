#include "startup/ControllerSilencePrompt.h"

#include "hw/controller/RabbitStuff.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "startup/ProgramEnd.h"

ControllerSilence::Choice ControllerSilencePrompt::Silent(const QString& operation) {
    MyMsgBoxRequest box;
    box.message = "Communications with System Controller timed out during \"" + operation +
                  "\". Check that the System Controller is functioning and connected to the PC.";
    box.buttons = {"&Cancel", "&Retry", QString(), QString()};
    box.icon = Mb::Exclamation;
    box.title = "COMMUNICATIONS TIMEOUT";
    box.defaultButton = 2;
    for (;;) {
        if (Svc().dialogs->MyMsgBox(box) == 2)
            return Choice::Retry;
        if (MsgBox("Are you sure you want to terminate " + Prog.ProgramType,
                   Mb::YesNo | Mb::Question, QString()) == Mb::Yes) {
            RabbitStuff::ClosePort();
            EndProgram(QString(), "PROGRAM ENDING");
        }
    }
}

void ControllerSilencePrompt::ShowGarbledReply(const QByteArray& reply) {
    MsgBox(QString::fromLatin1(reply), Mb::OkOnly, QString());
}

void AskThePersonWhenTheControllerIsSilent() {
    // It holds no state: one for the whole run.
    static ControllerSilencePrompt prompt;
    RabbitGlobals.OnSilence = &prompt;
}

/*
 * Decides what happens when an exchange with the System Controller gets no usable answer: it asks
 * the person to Retry or end the program, or gives up once a retry limit is reached. The limit is
 * kept in one function-local value, and AskThePersonWhenTheControllerIsSilent copies it into the
 * single prompt installed in RabbitGlobals.OnSilence.
 */
#include "startup/ControllerSilencePrompt.h"

#include "hw/controller/RabbitStuff.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "startup/ProgramEnd.h"

namespace {

// GiveUpControllerExchangesAfter changes this value, but the prompt already installed keeps its
// own copy, so a new limit applies only from the next AskThePersonWhenTheControllerIsSilent.
int& RetryLimitForNewPrompts() {
    static int limit = ControllerSilencePrompt::kRetryForEver;
    return limit;
}

QString TimeoutText(const QString& operation) {
    return "Communications with System Controller timed out during \"" + operation +
           "\". Check that the System Controller is functioning and connected to the PC.";
}

}  // namespace

ControllerSilence::Choice ControllerSilencePrompt::Silent(const QString& operation,
                                                          int retriesSoFar) {
    // With a limit of 3, the exchange is given up when retriesSoFar reaches 3 ("Given up after 3
    // retries."). Once givenUp_ is set, every later exchange is given up at its first trouble,
    // with the "since" text, until Answered clears it.
    if (retryLimit_ != kRetryForEver && (givenUp_ || retriesSoFar >= retryLimit_)) {
        const QString why =
            givenUp_ ? QStringLiteral("Given up: the System Controller has not answered since.")
                     : "Given up after " + QString::number(retriesSoFar) +
                           (retriesSoFar == 1 ? " retry." : " retries.");
        givenUp_ = true;
        MsgBox(TimeoutText(operation) + "\r\r" + why, Mb::Exclamation, "COMMUNICATIONS TIMEOUT");
        return Choice::GiveUp;
    }
    MyMsgBoxRequest box;
    box.message = TimeoutText(operation);
    box.buttons = {"&Cancel", "&Retry", QString(), QString()};
    box.icon = Mb::Exclamation;
    box.title = "COMMUNICATIONS TIMEOUT";
    box.defaultButton = 2;
    // A No to the termination question comes back here and shows the timeout box again; a Yes
    // never returns, because EndProgram does not return.
    for (;;) {
        // 2 means Retry here, the same number the box uses as its default button.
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
    // It holds no state but its limit: one for the whole run.
    static ControllerSilencePrompt prompt;
    // Assigning a new prompt also clears givenUp_. The installed pointer stays valid because the
    // prompt is static and lives for the whole process.
    prompt = ControllerSilencePrompt(RetryLimitForNewPrompts());
    RabbitGlobals.OnSilence = &prompt;
}

void GiveUpControllerExchangesAfter(int retries) {
    RetryLimitForNewPrompts() = retries;
}

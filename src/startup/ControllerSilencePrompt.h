#pragma once
// What the person is asked when an exchange with the System Controller
// meets a time-out, a short reply or bad hex: Retry, or end the program.

#include "hw/controller/ControllerSilence.h"

class ControllerSilencePrompt : public ControllerSilence {
public:
    // The "COMMUNICATIONS TIMEOUT" box until the person retries; Cancel asks
    // whether to end the program, and Yes ends it. Never gives up.
    Choice Silent(const QString& operation) override;
    void ShowGarbledReply(const QByteArray& reply) override;
};

// From now on every exchange with the controller that meets trouble asks
// the person.
void AskThePersonWhenTheControllerIsSilent();

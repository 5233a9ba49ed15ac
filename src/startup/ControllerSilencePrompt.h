#pragma once
// What the person is asked when an exchange with the System Controller
// meets a time-out, a short reply or bad hex: Retry, or end the program.

#include "hw/controller/ControllerSilence.h"

class ControllerSilencePrompt : public ControllerSilence {
public:
    // No limit: only the person ends the retries.
    static constexpr int kRetryForEver = -1;
    explicit ControllerSilencePrompt(int retryLimit = kRetryForEver) : retryLimit_(retryLimit) {}

    // The "COMMUNICATIONS TIMEOUT" box until the person retries; Cancel asks
    // whether to end the program, and Yes ends it. With a retry limit, an
    // exchange that has been retried that often is given up instead (the
    // box says so), so that a run nobody watches comes to an end; until an
    // exchange is answered again, later ones are given up at their first
    // trouble (a run must not retry every step of a loader move).
    Choice Silent(const QString& operation, int retriesSoFar) override;
    void Answered() override { givenUp_ = false; }
    void ShowGarbledReply(const QByteArray& reply) override;

private:
    int retryLimit_;
    bool givenUp_ = false;
};

// From now on every exchange with the controller that meets trouble asks
// the person.
void AskThePersonWhenTheControllerIsSilent();
// For a run without anyone at the computer: from the next installation on,
// an exchange gives up after `retries` retries instead of asking again.
void GiveUpControllerExchangesAfter(int retries);

#pragma once
// What an exchange with the System Controller does when the controller falls
// silent, cuts its reply short or garbles it. The exchange cannot know
// whether the person wants to wait for the controller, give up the exchange
// or end the program, so it asks whoever the program installed
// (`RabbitGlobals.OnSilence`). Without one, the exchange gives up and
// returns nothing.

#include <QByteArray>
#include <QString>

class ControllerSilence {
public:
    enum class Choice { Retry, GiveUp };

    virtual ~ControllerSilence() = default;
    // The exchange `operation` ("PutGet ?", "Short string (6 of 12)", "Bad
    // hex" ...) met trouble after `retriesSoFar` retries of this exchange.
    // Retry: the controller is told to stop and the exchange goes on;
    // GiveUp: the exchange returns nothing.
    virtual Choice Silent(const QString& operation, int retriesSoFar) = 0;
    // An exchange got its reply.
    virtual void Answered() {}
    // A reply with a character that is no hex digit, taken after Retry: shown
    // as it came.
    virtual void ShowGarbledReply(const QByteArray& reply) = 0;
};

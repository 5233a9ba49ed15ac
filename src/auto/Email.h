#pragma once
// E-mail notification: the messages of automatic mode, the test message of
// the e-mail window, and the settings' checks before anything is sent.

#include <QString>
#include <QStringList>

struct EmailGlobals {
    // The SMTP exchange of the last successful send (the login hidden), or
    // after a failed test message the reason it failed.
    QString keptText;
    // Why the last automatic-mode message could not be sent (empty when it
    // was): the run goes on, and the reason is kept here and logged.
    QString lastFailure;
};

extern EmailGlobals EmailState;

// The addresses of an `EmailTo` text: one a line (lines end in CR LF),
// blanks around each dropped, empty lines skipped.
QStringList EmailToAddresses(const QString& emailTo);

// `EmailTo` as the window stores it: lines end in CR LF, and a blank directly
// before a line break goes.
QString StoredEmailTo(const QString& typed);

// Sends one message to every address of `EmailTo`. Returns true on success;
// otherwise `errorText` says why.
bool SendEmailMessage(const QString& subject, const QString& body, const QString& attachment,
                      QString& errorText);

// Reports a problem by e-mail, only while automatic mode runs with `EmailSend`
// set; a failure to send is not reported.
void MaybeSendEmail(const QString& subject, const QString& body);

// Automatic mode's own messages, each sent only when `EmailSend` is set and
// failures ignored as the run goes on.
void SendAutoModeFinishedEmail();
// `detail`, when given, follows the standard text on a line of its own.
void SendAutoModeProblemEmail(const QString& detail = QString());
// The status update the running sequence sends every `EmailSendEvery` breaks.
void SendAutoModeStatusEmail(long loop, long loops, long breakIndex);

// The kept text as the e-mail window shows it: the first line naming the
// user goes.
QString KeptTextForDisplay(const QString& text);

// "Send test message" after the settings have been stored: sends it and
// tells the person how it went.
void SendTestEmailMessage();

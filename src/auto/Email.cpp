/*
 * Checks the e-mail settings, builds a message from the stored parameters and hands it to the
 * mailer service; the automatic-mode notices and the test message all go through SendEmailMessage.
 * Recipients in EmailTo are one per CR LF line. A successful send keeps the mailer's log in
 * EmailState.keptText. The automatic-mode notices never pass a failure back to their caller but
 * record it in EmailState.lastFailure and the warning log. The test message shows the outcome to
 * the person, without the first line of the log that names the user.
 */
#include "auto/Email.h"

#include "auto/AutoModeState.h"
#include "seams/Mailer.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "params/Parameters.h"

EmailGlobals EmailState;

namespace {

const QString CrLf = QStringLiteral("\r\n");

// "*[.]*": a dot somewhere.
bool LooksLikeServer(const QString& text) {
    // Only a shape check, and nothing is resolved: "localhost" fails and "a.b" passes.
    return text.contains('.');
}

// "*[@]*[.]*": an "@" with a dot somewhere after it.
bool LooksLikeAddress(const QString& text) {
    // Only the first "@" counts, and a dot must follow it somewhere. Text with no "@", or with
    // dots only before the "@", fails because indexOf then returns -1.
    const qsizetype at = text.indexOf('@');
    return at >= 0 && text.indexOf('.', at + 1) > at;
}

// The bare address inside "Name <address>", or the text itself.
QString BareAddress(const QString& text) {
    // Uses the last "<" and the last ">". When the ">" comes before the "<", or either is absent,
    // the whole trimmed text is returned.
    const qsizetype open = text.lastIndexOf('<');
    const qsizetype close = text.lastIndexOf('>');
    if (open >= 0 && close > open)
        return text.mid(open + 1, close - open - 1).trimmed();
    return text.trimmed();
}

// Text that already carries a display name or quotes is used as typed. A bare address gets the
// program type, quoted, as its display name.
QString FromHeader(const QString& from) {
    if (from.contains('<') || from.contains('"'))
        return from;
    return '"' + Prog.ProgramType + "\" <" + from + '>';
}

// The settings' checks, in order; empty when all pass.
QString ValidationError(const QStringList& recipients) {
    // The checks stop at the first failure, so only one problem is reported at a time: the server
    // first, then the sender, then each recipient.
    if (!LooksLikeServer(Param.EmailSMTPServer))
        return QStringLiteral("The SMTP mail server name is missing or badly formed");
    if (!LooksLikeAddress(Param.EmailFrom))
        return QStringLiteral("The \"from\" email address is missing or badly formed");
    // An empty list means EmailTo held nothing but blank lines.
    if (recipients.isEmpty())
        return QStringLiteral("The \"to\" email address is missing or badly formed");
    for (const QString& address : recipients)
        if (!LooksLikeAddress(address))
            return "The \"to\" email address, \"" + address + "\", is missing or badly formed";
    return QString();
}

MailMessage Compose(const QString& subject, const QString& body, const QString& attachment,
                    const QStringList& recipients) {
    MailMessage message;
    // Only the server name is trimmed. The envelope addresses are reduced to bare addresses, while
    // the From header keeps any display name.
    message.server = Param.EmailSMTPServer.trimmed();
    message.port = Param.EmailSMTPPort;
    message.username = Param.EmailUsername;
    message.password = Param.EmailPassword;
    message.useTls = Param.EmailUseTLS;
    message.fromHeader = FromHeader(Param.EmailFrom);
    message.fromAddress = BareAddress(Param.EmailFrom);
    for (const QString& address : recipients) message.to << BareAddress(address);
    message.subject = subject;
    message.body = body;
    message.attachmentPath = attachment;
    // Handed to the mailer as its wait callback; each call pumps window events.
    message.whileWaiting = [] { DoEvents(); };
    return message;
}

void SendIgnoringFailure(const QString& subject, const QString& body,
                         const QString& attachment = QString()) {
    QString error;
    // A success clears the previous failure. A failure keeps its reason and logs it with CR LF
    // turned to spaces, so it fits on one log line.
    if (SendEmailMessage(subject, body, attachment, error)) {
        EmailState.lastFailure.clear();
        return;
    }
    EmailState.lastFailure = error;
    qWarning("E-mail \"%s\" not sent: %s", qPrintable(subject),
             qPrintable(QString(error).replace(QStringLiteral("\r\n"), QStringLiteral(" "))));
}

}  // namespace

QStringList EmailToAddresses(const QString& emailTo) {
    QStringList addresses;
    // Only CR LF separates recipients, which is why StoredEmailTo turns every line ending into CR
    // LF.
    for (const QString& line : emailTo.split(CrLf)) {
        const QString address = line.trimmed();
        // A final line break leaves an empty line behind; it names nobody.
        if (!address.isEmpty())
            addresses << address;
    }
    return addresses;
}

QString StoredEmailTo(const QString& typed) {
    QString text = typed;
    // CR LF becomes LF first; otherwise the lone-CR replacement would turn each CR LF into two
    // line breaks.
    text.replace(CrLf, "\n").replace('\r', '\n');
    QStringList lines = text.split('\n');
    // The last line has no line break after it, so its blanks stay.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        while (lines[i].endsWith(' ')) lines[i].chop(1);
    }
    // Rejoining with CR LF gives the form that EmailToAddresses splits, whatever line ends were
    // typed.
    return lines.join(CrLf);
}

bool SendEmailMessage(const QString& subject, const QString& body, const QString& attachment,
                      QString& errorText) {
    const QStringList recipients = EmailToAddresses(Param.EmailTo);
    errorText = ValidationError(recipients);
    if (!errorText.isEmpty())
        return false;
    // The settings are checked before the mailer, so bad settings are reported even when no mail
    // client is attached.
    if (!Svc().mailer) {
        errorText = "An error occurred while sending e-mail:" + CrLf + CrLf +
                    "No mail client is available.";
        return false;
    }
    const MailResult result = Svc().mailer->Send(Compose(subject, body, attachment, recipients));
    // Any non-empty error from the mailer counts as a failure, and keptText then keeps its earlier
    // content.
    if (!result.error.isEmpty()) {
        errorText = "An error occurred while sending e-mail:" + CrLf + CrLf + result.error;
        return false;
    }
    EmailState.keptText = result.log;
    return true;
}

void MaybeSendEmail(const QString& subject, const QString& body) {
    // Both conditions must hold. Otherwise nothing is sent and lastFailure is left untouched.
    if (!AutoMode.AutoModeRunning || !Param.EmailSend)
        return;
    SendIgnoringFailure(Prog.ProgramType + ": " + subject,
                        Prog.ProgramType + " reports the following problem:" + CrLf + body);
}

void SendAutoModeFinishedEmail() {
    if (!Param.EmailSend)
        return;
    // Only the finished notice attaches a file: the data file named in the parameters.
    SendIgnoringFailure(
        Prog.ProgramType + ": Automatic Mode Finished",
        Prog.ProgramType + " reports that Automatic Mode has completed successfully",
        Param.DataFileName);
}

void SendAutoModeProblemEmail(const QString& detail) {
    if (!Param.EmailSend)
        return;
    QString body = Prog.ProgramType + " reports that Automatic Mode encountered a problem.";
    if (!detail.isEmpty())
        body += CrLf + detail;
    SendIgnoringFailure(Prog.ProgramType + ": Automatic Mode Problem", body);
}

void SendAutoModeStatusEmail(long loop, long loops, long breakIndex) {
    if (!Param.EmailSend)
        return;
    // For example, loop 2 of 5 at break 7 gives "<type>: Loop 2 of 5, break 7", and the body
    // repeats that subject under "Status update".
    const QString subject = QStringLiteral("%1: Loop %2 of %3, break %4")
                                .arg(Prog.ProgramType)
                                .arg(loop)
                                .arg(loops)
                                .arg(breakIndex);
    SendIgnoringFailure(subject, "Status update" + CrLf + subject);
}

QString KeptTextForDisplay(const QString& text) {
    // Removes only the first line that contains "Username". For "A\r\nUsername x\r\nB", lineStart
    // is 1 and lineEnd is 13, so the result is "A" followed by "\r\nB".
    const qsizetype hit = text.indexOf(QStringLiteral("Username"));
    if (hit < 0)
        return text;
    const qsizetype lineStart = text.lastIndexOf(CrLf, hit);
    const qsizetype lineEnd = text.indexOf(CrLf, hit);
    if (lineStart < 0)  // the first line goes with the line break after it
        return lineEnd < 0 ? QString() : text.mid(lineEnd + CrLf.size());
    // Otherwise from the line break before it up to the one after it, which stays.
    return text.left(lineStart) + (lineEnd < 0 ? QString() : text.mid(lineEnd));
}

void SendTestEmailMessage() {
    QString errorText;
    SendEmailMessage(
        "Test Message From " + Prog.ProgramType,
        "This message from " + Prog.ProgramType + " is to test the email configuration.", QString(),
        errorText);
    // On failure the error replaces the kept log, so the window shows the reason rather than an
    // earlier successful exchange.
    if (!errorText.isEmpty())
        EmailState.keptText = errorText;
    // The filter runs on the error text too; it changes the text only when a line contains
    // "Username".
    EmailState.keptText = KeptTextForDisplay(EmailState.keptText);
    if (errorText.isEmpty()) {
        MsgBox(QStringLiteral("An email message was sent successfully. Now check that the message "
                              "was received by the recipient(s)."),
               Mb::Information, QStringLiteral("EMAIL MESSAGE SENT SUCCESSFULLY"));
        return;
    }
    // The failure is shown with the kept text after a blank line.
    Svc().dialogs->ShowLongString(
        QStringLiteral("FAILED TO SEND EMAIL MESSAGE"),
        QStringLiteral("The error message shown below was received. If you can not determine the "
                       "cause of the problem, consult your network administrator or copy the text "
                       "below and send it to Korvane support at support@korvane.com.") +
            CrLf + CrLf + EmailState.keptText,
        0);
}

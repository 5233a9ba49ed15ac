/*
 * Holds the one process-wide Services record, made on the first call to Svc, and forwards the
 * common calls to the dialogs and event pump installed there.
 */
#include "seams/Services.h"

Services& Svc() {
    static Services services;
    return services;
}

int MsgBox(const QString& text, int style, const QString& title) {
    return Svc().dialogs->MsgBox(text, style, title);
}

int Go(const QString& message, const QStringList& buttons, int icon, const QString& title,
       int defaultButton) {
    MyMsgBoxRequest request;
    request.message = message;
    // Captions past the fourth are dropped.
    for (int i = 0; i < int(request.buttons.size()) && i < buttons.size(); ++i)
        request.buttons[i] = buttons[i];
    request.icon = icon;
    request.title = title;
    request.defaultButton = defaultButton;
    return Svc().dialogs->MyMsgBox(request);
}

void DoEvents() {
    Svc().pump->ProcessEvents();
}

/*
 * Holds the single process-wide Services set; message boxes and event pumping go through it.
 */
#include "core/Services.h"

Services& Svc() {
    static Services services;
    return services;
}

int MsgBox(const QString& text, int style, const QString& title) {
    return Svc().dialogs->MsgBox(text, style, title);
}

void DoEvents() {
    Svc().pump->ProcessEvents();
}

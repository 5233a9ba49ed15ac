#pragma once
// The seams in use. The program installs the real ones at start-up (Qt
// windows, the steady clock, QSettings ...); tests install their own.

#include "seams/Clock.h"
#include "seams/Dialogs.h"
#include "seams/EventPump.h"
#include "seams/ProcessControl.h"
#include "seams/SettingsStore.h"
#include "seams/Sound.h"

class HttpFetcher;
class Mailer;
class PortIo;
class PrinterPortInfo;
class SerialLinkFactory;

struct Services {
    Dialogs* dialogs = nullptr;
    EventPump* pump = nullptr;
    Clock* clock = nullptr;
    SettingsStore* settings = nullptr;
    Sound* sound = nullptr;
    ProcessControl* process = nullptr;
    PortIo* portIo = nullptr;                 // seams/PortIo.h: the printer-port driver
    SerialLinkFactory* serial = nullptr;      // seams/SerialLink.h: opens serial links
    HttpFetcher* http = nullptr;              // seams/HttpFetcher.h: the version check
    Mailer* mailer = nullptr;                 // seams/Mailer.h: e-mail notification
    PrinterPortInfo* printerPorts = nullptr;  // seams/PrinterPortInfo.h: the About window
};

Services& Svc();

// Shorthands for the calls nearly every module makes.
int MsgBox(const QString& text, int style = Mb::OkOnly, const QString& title = QString());
// MyMsgBox Go: the buttons' captions from the first (at most four); returns
// the number (1-4) of the button clicked.
int Go(const QString& message, const QStringList& buttons, int icon, const QString& title,
       int defaultButton = 1);
void DoEvents();

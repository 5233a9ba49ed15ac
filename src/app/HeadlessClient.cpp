#include "app/HeadlessClient.h"

#include <QCoreApplication>
#include <cstdio>

#include "app/ConsoleDialogs.h"
#include "app/ConsoleProcessControl.h"
#include "app/ConsoleSound.h"
#include "app/HeadlessAppWindows.h"
#include "app/HeadlessAutoRun.h"
#include "app/QtNotes.h"
#include "app/ProgramServices.h"
#include "hw/controller/RabbitStuff.h"
#include "program/ProgramGlobals.h"
#include "startup/ControllerSilencePrompt.h"
#include "startup/Startup.h"

namespace {

// The program ends as the Exit button ends it: the apparatus released and
// the parameters, with the run's counters, stored.
int EndScriptRun(int status) {
    ShutDown();
    return status;
}

// Nobody can check the System Controller's cable or power: an exchange that
// has met trouble this often is given up, and the move it served fails.
constexpr int kUnattendedControllerRetries = 3;

bool ControllerMissing() {
    return Prog.Rabbit && !RabbitGlobals.Found;
}

}  // namespace

int RunHeadless(ProgramKind kind, const CommandLine& line, int argc, char** argv) {
    DropQtNotesFromStandardError();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Korvane");
    QCoreApplication::setApplicationName("Korvane");
    ConsoleDialogs dialogs;
    dialogs.AnswerDataFile(line.dataFile);
    ConsoleSound sound;
    ConsoleProcessControl process;
    ProgramServices services(line.virtualTime, dialogs, sound, process);

    const bool simulate = services.SimulatedApparatus(line.simulate);
    // Refused before anything of the apparatus is opened.
    if (!line.script.isEmpty()) {
        const QString refusal = HeadlessScriptRefusal(kind, simulate);
        if (!refusal.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(refusal));
            return kRunFailedToStart;
        }
    }
    HeadlessAppWindows windows(process);
    GiveUpControllerExchangesAfter(kUnattendedControllerRetries);
    try {
        if (!services.StartUp(kind, windows, simulate))
            return 0;
        // Without its controller the program can do nothing a run without
        // windows is for.
        if (ControllerMissing()) {
            std::fputs("No System Controller: the program cannot start\n", stderr);
            return EndScriptRun(kRunFailedToStart);
        }
        if (!line.script.isEmpty())
            return EndScriptRun(RunScriptHeadless(line.script, line.dataFile));
    } catch (const ProgramEnded& ended) {
        return ended.code;
    }
    return app.exec();
}

#include "startup/ProgramEnd.h"

#include "program/ProgramGlobals.h"
#include "seams/Services.h"

ProgramEndState ProgramEndGlobals;

void EndProgram(const QString& message, const QString& title) {
    Svc().process->RunShutdownHook();
    if (!message.isEmpty() && !Prog.DebugMode)
        MsgBox(message, Mb::Critical, title);
    Prog.DebugMode = true;
    ProgramEndGlobals.Ending = true;
    Svc().process->UnloadAllWindows();
    Svc().process->Exit(kEndedStatus);
    throw ProgramEnded{kEndedStatus};  // reached only where Exit leaves the process running
}

#include "startup/ProgramEnd.h"

#include "params/Parameters.h"
#include "seams/Services.h"

ProgramEndState ProgramEndGlobals;

void EndProgram(const QString& message, const QString& title) {
    Svc().process->RunShutdownHook();
    // Debug mode shows nothing; a program already ending has said why.
    if (!message.isEmpty() && !Param.DebugMode && !ProgramEndGlobals.Ending)
        MsgBox(message, Mb::Critical, title);
    ProgramEndGlobals.Ending = true;
    Svc().process->UnloadAllWindows();
    Svc().process->Exit(kEndedStatus);
    throw ProgramEnded{kEndedStatus};  // reached only where Exit leaves the process running
}

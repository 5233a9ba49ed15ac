/*
 * Start points the service table at this object's doubles, empties the settings and resets program
 * state before fixing the type and loading parameters; Finish joins the script's failures, plus an
 * unmet expectation, into one message.
 */
#include "support/QtTestServices.h"

#include "startup/FixProgramType.h"
#include "startup/ProgramState.h"
#include "seams/Services.h"
#include "params/ParameterTable.h"

void QtTestServices::Start(ProgramKind kind, PortIo* portIo) {
    dialogs = std::make_unique<ScriptedDialogs>();
    Services& s = Svc();
    s.dialogs = dialogs.get();
    s.clock = &clock;
    s.settings = &settings;
    s.pump = &pump;
    s.sound = &sound;
    s.process = &process;
    s.portIo = portIo;
    settings.values.clear();
    ResetProgramState();
    FixProgramType(kind);
    LoadParameters();
}

QString QtTestServices::Finish() {
    QStringList problems = dialogs->failures;
    if (!dialogs->AllAnswered())
        problems << "an expected dialog was never shown";
    // Clearing keeps the destructor from reporting the same leftover steps a second time.
    dialogs->Clear();
    return problems.join("\n");
}

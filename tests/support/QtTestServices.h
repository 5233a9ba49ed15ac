#pragma once
// The seams of a window test: a scripted person (made anew for each case),
// a virtual clock, in-memory settings, recorded sounds, and a process end
// that is only recorded. Fresh program state of the given type each time.

#include <QList>
#include <memory>

#include "program/ProgramGlobals.h"
#include "sim/VirtualClock.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDoubles.h"

class PortIo;

// Records the end of the process instead of leaving it.
class RecordingProcess : public ProcessControl {
public:
    void UnloadAllWindows() override {}
    void Exit(int code) override { exits << code; }
    QList<int> exits;
};

class QtTestServices {
public:
    // Installs the seams, clears the settings and starts the program type
    // with its parameters loaded.
    void Start(ProgramKind kind = ProgramKind::BivaneDirect, PortIo* portIo = nullptr);
    // The failures of the finished case's script, empty when all went to plan.
    QString Finish();

    std::unique_ptr<ScriptedDialogs> dialogs;
    VirtualClock clock;
    MemorySettings settings;
    TestPump pump{&clock};
    RecordingSound sound;
    RecordingProcess process;
};

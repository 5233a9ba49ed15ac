#pragma once
// The program type and its globals: fixed once at start-up by SetProgramType
// and read everywhere.

#include <QString>
#include <cstdint>

enum class ProgramKind {
    BivaneDirect,
    BivanePro,
    BivaneVantor,
    Kortel,
    Mavek,
    Draxo,
    Quillo,
    Wendo
};

struct ProgramGlobals {
    ProgramKind kind = ProgramKind::BivaneDirect;
    QString ProgramType;  // name used in titles and messages
    QString HelpFileName;
    QString ProgramDescription;
    QString ProgramTitle;  // the main window's title
    QString IconFile;      // full path of the program icon
    QString SplashNotice;
    QString AppPath;           // folder holding the program and its files
    QString HelpFile;          // AppPath joined with HelpFileName
    QString ApplicationTitle;  // the title of untitled message boxes
    QString VersionString = QStringLiteral("1.05");

    bool Connected = true;  // the apparatus hardware is used
    bool Rabbit = false;    // the System Controller drives the motor
    bool UseHW32 = true;    // the port-I/O driver is to be loaded
    bool LoadCellType = false;
    bool IsBendTest = true;  // always !LoadCellType
    bool KortelType = false;
    bool MavekType = false;
    bool DraxoType = false;
    bool QuilloType = false;
    bool SkipStartupZero = false;
    bool DebugMode = false;
    // The simulated apparatus stands behind the ports (--simulate or the
    // setting Apparatus=simulated).
    bool Simulated = false;
};

// Read-only: the compiler refuses a write. Only start-up changes the
// program type's globals (program/WritableProgramGlobals.h).
extern const ProgramGlobals& Prog;

// The version the build was made as: major + "." + two-digit minor.
QString BuiltVersion();
// The program type's name ("BIVANE Direct" ...), without fixing the type.
QString ProgramTypeName(ProgramKind kind);
// The type measures its load with a load cell (not a bend tester).
bool IsLoadCellKind(ProgramKind kind);
// The type pulls single fibers to their break (KortelType).
bool IsTensionTesterKind(ProgramKind kind);
// The type pulls one fiber held in its grips per test: to its break, through
// the coating stripper or out of its coating (the tension, strip and pullout
// testers). Such a type runs scripts, one fiber mounted for every test.
bool IsSingleFiberPullKind(ProgramKind kind);

// Fills the program-type globals for `kind` and warns when the build's
// version and the announced one differ. Start-up's FixProgramType also starts
// the run settings afresh for the type.
void SetProgramType(ProgramKind kind);

// "High" / "Low" for an input or output bit.
QString HighLow(bool state);

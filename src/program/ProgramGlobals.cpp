/*
 * Holds the one program-globals object, read-only as Prog and writable through
 * WritableProgramGlobals, and fills it from a fixed table of program kinds. SetProgramType looks
 * up the kind's entry, copies its names and help file, sets the type flags, derives the program
 * folder and the file paths in it, then the titles, and last compares the built version with the
 * announced one. The kind predicates here also feed the load-cell and tension-tester flags, so
 * changing one changes both the flags and every caller that asks by kind.
 */
#include "program/ProgramGlobals.h"
#include "program/WritableProgramGlobals.h"

#include <QDir>
#include <QFileInfo>

#include "seams/Services.h"

namespace {
// One object behind both names, so a write made at start-up is seen through Prog at once.
ProgramGlobals theProgram;
}  // namespace

const ProgramGlobals& Prog = theProgram;

ProgramGlobals& WritableProgramGlobals() {
    return theProgram;
}

namespace {

struct TypeEntry {
    ProgramKind kind;
    const char* name;
    const char* titleSuffix;
    const char* helpFile;
    const char* description;
};

const char* const kBendSuffix = " - Control Program for Two-Point Bend Apparatus";
const char* const kBendDescription =
    "Control program for the two-point bend apparatus which is used to "
    "measure the strength and fatigue behavior of optical fibers.";

// One entry per kind; EntryFor scans it in order.
const TypeEntry kTypes[] = {
    {ProgramKind::BivaneDirect, "BIVANE Direct", kBendSuffix, "BIVANE.CHM", kBendDescription},
    {ProgramKind::BivanePro, "BIVANE Pro", kBendSuffix, "BIVANE.CHM", kBendDescription},
    {ProgramKind::BivaneVantor, "BIVANE Vantor", kBendSuffix, "BIVANE.CHM", kBendDescription},
    {ProgramKind::Kortel, "KORTEL", " - Control Program for the Tension Tester", "KORTEL.CHM",
     "Control program for the tension tester which is used to measure the tensile strength "
     "of optical fibers."},
    {ProgramKind::Mavek, "MAVEK", " - Control Program for Strip Force Measurement", "MAVEK.CHM",
     "Control program for the strip force tester which is used to measure the force needed "
     "to strip the coating from optical fibers."},
    {ProgramKind::Draxo, "DRAXO", " - Control Program for Pullout Force Measurement", "DRAXO.CHM",
     "Control program for the pullout force tester which is used to measure the force needed "
     "to pull an optical fiber out of its coating."},
    {ProgramKind::Quillo, "QUILLO", " - Control Program for Tensile Proof Tester", "QUILLO.CHM",
     "Control program for the tensile proof tester which is used to proof test optical "
     "fibers in tension."},
    {ProgramKind::Wendo, "WENDO", " - Control Program for Table Top Tensile Tester", "WENDO.CHM",
     "Control program for the table-top tensile tester which is used to measure the tensile "
     "strength of optical fibers."},
};

const TypeEntry& EntryFor(ProgramKind kind) {
    for (const TypeEntry& entry : kTypes)
        if (entry.kind == kind)
            return entry;
    // A kind missing from the table falls back to the first entry rather than failing.
    return kTypes[0];
}

// The switches of each type. "BIVANE Vantor" is a bend edition driven by the
// System Controller and takes the flags of "BIVANE Pro"; "WENDO" is a
// tensile tester with a load cell and takes the flags of "KORTEL".
void SetTypeFlags(ProgramKind kind) {
    // Only the BivaneDirect kind leaves Rabbit false, and UseHW32 is set as its opposite, so only
    // that kind loads the port-I/O driver.
    theProgram.Rabbit = kind != ProgramKind::BivaneDirect;
    theProgram.Connected = true;
    theProgram.UseHW32 = !theProgram.Rabbit;
    theProgram.LoadCellType = IsLoadCellKind(kind);
    theProgram.KortelType = IsTensionTesterKind(kind);
    theProgram.MavekType = kind == ProgramKind::Mavek;
    theProgram.DraxoType = kind == ProgramKind::Draxo;
    theProgram.QuilloType = kind == ProgramKind::Quillo;
}

QString ProgramFolder() {
    // Resolves the running executable through /proc/self/exe; when that gives no path, the current
    // folder is used instead.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return QDir::cleanPath(self.canonicalFilePath().isEmpty() ? QDir::currentPath()
                                                              : self.canonicalPath());
}

void CheckVersion() {
    // Silent only when the two strings match exactly.
    if (BuiltVersion() == theProgram.VersionString)
        return;
    MsgBox("Warning: project and predefined version numbers differ!\r\r" + BuiltVersion() +
               " and " + theProgram.VersionString,
           Mb::Information, QString());
}

}  // namespace

bool IsLoadCellKind(ProgramKind kind) {
    return kind != ProgramKind::BivaneDirect && kind != ProgramKind::BivanePro &&
           kind != ProgramKind::BivaneVantor;
}

bool IsTensionTesterKind(ProgramKind kind) {
    return kind == ProgramKind::Kortel || kind == ProgramKind::Wendo;
}

bool IsSingleFiberPullKind(ProgramKind kind) {
    return IsTensionTesterKind(kind) || kind == ProgramKind::Mavek || kind == ProgramKind::Draxo;
}

QString ProgramTypeName(ProgramKind kind) {
    return QString::fromUtf8(EntryFor(kind).name);
}

// The minor is padded to two digits: major 1, minor 5 gives "1.05"; minor 12 gives "1.12".
QString BuiltVersion() {
    return QStringLiteral("%1.%2")
        .arg(KORVANE_VERSION_MAJOR)
        .arg(KORVANE_VERSION_MINOR, 2, 10, QLatin1Char('0'));
}

void SetProgramType(ProgramKind kind) {
    const TypeEntry& entry = EntryFor(kind);
    theProgram.kind = kind;
    theProgram.ProgramType = QString::fromUtf8(entry.name);
    theProgram.HelpFileName = QString::fromUtf8(entry.helpFile);
    theProgram.ProgramDescription = QString::fromUtf8(entry.description);
    theProgram.SplashNotice = QStringLiteral(
        "Copyright \u00a9 Korvane. All rights reserved.\n"
        "Licensed for use with Korvane test apparatus only.");
    SetTypeFlags(kind);

    theProgram.AppPath = ProgramFolder();
    theProgram.HelpFile = theProgram.AppPath + "/" + theProgram.HelpFileName;

    // Set after SetTypeFlags has filled LoadCellType; the rule that IsBendTest is the opposite of
    // LoadCellType holds only because of this order.
    theProgram.IsBendTest = !theProgram.LoadCellType;
    theProgram.SkipStartupZero = false;

    theProgram.ProgramTitle = theProgram.ProgramType + QString::fromUtf8(entry.titleSuffix);
    // All bend kinds share one icon; each other kind uses its type name followed by ".ICO".
    const QString iconName =
        theProgram.IsBendTest ? QStringLiteral("BIVANE.ICO") : theProgram.ProgramType + ".ICO";
    theProgram.IconFile = theProgram.AppPath + "/" + iconName;
    theProgram.ApplicationTitle = theProgram.ProgramType;

    // Runs after ApplicationTitle is set, since its message box is passed no title of its own.
    CheckVersion();
}

QString HighLow(bool state) {
    return state ? QStringLiteral("High") : QStringLiteral("Low");
}

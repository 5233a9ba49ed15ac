#include "program/ProgramGlobals.h"

#include <QDir>
#include <QFileInfo>

#include "seams/Services.h"

ProgramGlobals Prog;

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
    return kTypes[0];
}

// The switches of each type. "BIVANE Vantor" is a bend edition driven by the
// System Controller and takes the flags of "BIVANE Pro"; "WENDO" is a
// tensile tester with a load cell and takes the flags of "KORTEL".
void SetTypeFlags(ProgramKind kind) {
    Prog.Rabbit = kind != ProgramKind::BivaneDirect;
    Prog.Connected = true;
    Prog.UseHW32 = !Prog.Rabbit;
    Prog.LoadCellType = kind != ProgramKind::BivaneDirect && kind != ProgramKind::BivanePro &&
                        kind != ProgramKind::BivaneVantor;
    Prog.KortelType = kind == ProgramKind::Kortel || kind == ProgramKind::Wendo;
    Prog.MavekType = kind == ProgramKind::Mavek;
    Prog.DraxoType = kind == ProgramKind::Draxo;
    Prog.QuilloType = kind == ProgramKind::Quillo;
}

QString ProgramFolder() {
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return QDir::cleanPath(self.canonicalFilePath().isEmpty() ? QDir::currentPath()
                                                              : self.canonicalPath());
}

void CheckVersion() {
    if (BuiltVersion() == Prog.VersionString)
        return;
    MsgBox("Warning: project and predefined version numbers differ!\r\r" + BuiltVersion() +
               " and " + Prog.VersionString,
           Mb::Information, QString());
}

}  // namespace

QString ProgramTypeName(ProgramKind kind) {
    return QString::fromUtf8(EntryFor(kind).name);
}

QString BuiltVersion() {
    return QStringLiteral("%1.%2")
        .arg(KORVANE_VERSION_MAJOR)
        .arg(KORVANE_VERSION_MINOR, 2, 10, QLatin1Char('0'));
}

void SetProgramType(ProgramKind kind) {
    const TypeEntry& entry = EntryFor(kind);
    Prog.kind = kind;
    Prog.ProgramType = QString::fromUtf8(entry.name);
    Prog.HelpFileName = QString::fromUtf8(entry.helpFile);
    Prog.ProgramDescription = QString::fromUtf8(entry.description);
    Prog.SplashNotice = QStringLiteral(
        "Copyright \u00a9 Korvane. All rights reserved.\n"
        "Licensed for use with Korvane test apparatus only.");
    SetTypeFlags(kind);

    Prog.AppPath = ProgramFolder();
    Prog.HelpFile = Prog.AppPath + "/" + Prog.HelpFileName;

    Prog.IsBendTest = !Prog.LoadCellType;
    Prog.SkipStartupZero = false;

    Prog.ProgramTitle = Prog.ProgramType + QString::fromUtf8(entry.titleSuffix);
    const QString iconName =
        Prog.IsBendTest ? QStringLiteral("BIVANE.ICO") : Prog.ProgramType + ".ICO";
    Prog.IconFile = Prog.AppPath + "/" + iconName;
    Prog.ApplicationTitle = Prog.ProgramType;

    CheckVersion();
}

QString HighLow(bool state) {
    return state ? QStringLiteral("High") : QStringLiteral("Low");
}

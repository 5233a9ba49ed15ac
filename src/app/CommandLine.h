#pragma once
// The program's options, read before any Qt application object exists: a
// mistake, --help and --version need no display, and the options choose
// which client runs (the windows or the headless console).

#include <QString>

#include "program/ProgramGlobals.h"

struct CommandLine {
    bool simulate = false;  // the simulated apparatus behind the ports
    bool headless = false;  // no windows: messages to standard error
    bool help = false;      // print the options and end
    bool version = false;   // print the program and its version and end
    // The simulated apparatus and the program on a clock that jumps over
    // waits: an unattended run takes seconds instead of hours.
    bool virtualTime = false;
    QString script;    // headless: run this automatic-mode script, then end
    QString dataFile;  // the data file to use, opened or created
    // --analyze: the strength analysis of a data file, printed (and written
    // as a report and a JSON when asked), with no apparatus and no windows.
    QString analyzeFile;
    QString analyzeGroup = "rate";  // rate, comment or none (or a column's title)
    double analyzeConfidence = 0.95;
    QString reportFile;  // --report: the PDF
    QString jsonFile;    // --json: every figure
    QString error;     // what was wrong with the command line
    // The error is in how the options are written (an unknown option, a
    // missing value): the usage follows it.
    bool showUsage = false;
};

// Options of this program are long ("--simulate") or "-h". Any other
// argument with a single dash is Qt's own (-platform, -style ...) and is
// left to the windows' application object, as are plain words.
CommandLine ParseCommandLine(int argc, char** argv);
// What --help and --version print.
QString UsageText(ProgramKind kind, const QString& executable);
QString VersionText(ProgramKind kind);

/*
 * Reads argv into a CommandLine in one pass, then checks which options may go together. Each
 * argument is tried as a file option, as --group or --confidence with its value, and then as a
 * switch; anything else that starts with two dashes is unknown. A mistake in how an option is
 * written ends parsing at once with showUsage set. A bad combination is found only after the whole
 * line is read, and its error comes without the usage.
 */
#include "app/CommandLine.h"

#include <cstring>

#include "app/AnalyzeGrouping.h"

namespace {

bool Is(const char* arg, const char* option) {
    return std::strcmp(arg, option) == 0;
}

// Sets the switch `arg` names; false when it names none.
bool TakeSwitch(CommandLine& line, const char* arg) {
    // "-h" is the only single-dash argument taken here; every other one falls through to the
    // caller's unknown-option test.
    if (Is(arg, "--simulate"))
        line.simulate = true;
    else if (Is(arg, "--headless"))
        line.headless = true;
    else if (Is(arg, "--virtual-time"))
        line.virtualTime = true;
    else if (Is(arg, "--help") || Is(arg, "-h"))
        line.help = true;
    else if (Is(arg, "--version"))
        line.version = true;
    else
        return false;
    return true;
}

// The option taking a file name that `arg` names, or null.
QString* FileOption(CommandLine& line, const char* arg) {
    // Returns the field's address, so the caller stores the next argument straight into it.
    if (Is(arg, "--script")) return &line.script;
    if (Is(arg, "--data")) return &line.dataFile;
    if (Is(arg, "--analyze")) return &line.analyzeFile;
    if (Is(arg, "--report")) return &line.reportFile;
    if (Is(arg, "--json")) return &line.jsonFile;
    return nullptr;
}

// The checks that need every option: which options go together.
QString CombinationError(const CommandLine& line) {
    // The checks return the first failure, so only one combination error is ever reported.
    if (!line.script.isEmpty() && !line.headless)
        return "--script runs only with --headless";
    if (line.virtualTime && !line.simulate)
        return "--virtual-time runs only on the simulated apparatus (--simulate)";
    if (line.analyzeFile.isEmpty()) {
        // Without --analyze, a change from the default of --group or --confidence is how their use
        // is detected, so writing "--group rate" or "--confidence 0.95" on its own passes.
        if (!line.reportFile.isEmpty() || !line.jsonFile.isEmpty() ||
            line.analyzeGroup != "rate" || line.analyzeConfidence != 0.95)
            return "--group, --confidence, --report and --json go with --analyze";
    } else {
        if (!line.script.isEmpty() || line.headless || line.simulate)
            return "--analyze runs alone: not with --headless, --simulate or --script";
        // RunAnalyze dereferences the same lookup without checking it, so an unknown word has to
        // be refused here, before any file is read.
        if (!AnalyzeGroupingOf(line.analyzeGroup))
            return "--group takes rate, comment or none (or the column \"v (µm/s)\", "
                   "\"nom rate\" or \"comments\"), not \"" + line.analyzeGroup + "\"";
        // Written as a negated conjunction so that NaN, which fails both comparisons, is refused
        // too.
        if (!(line.analyzeConfidence > 0 && line.analyzeConfidence < 1))
            return "--confidence must lie between 0 and 1 (0.95 for 95 %)";
    }
    return QString();
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine line;
    // Each usage mistake returns the options read so far, with the error and showUsage set.
    auto usageError = [&](const QString& error) {
        line.error = error;
        line.showUsage = true;
        return line;
    };
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (QString* value = FileOption(line, arg)) {
            // An empty next argument counts as missing; ++i below consumes the value, so it is
            // never read again as an option.
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
                return usageError(QString::fromLocal8Bit(arg) + " needs a file name");
            *value = QString::fromLocal8Bit(argv[++i]);
        } else if (Is(arg, "--group") || Is(arg, "--confidence")) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
                return usageError(QString::fromLocal8Bit(arg) + " needs a value");
            const QString value = QString::fromLocal8Bit(argv[++i]);
            if (Is(arg, "--group")) {
                line.analyzeGroup = value;
            } else {
                bool number = false;
                line.analyzeConfidence = value.toDouble(&number);
                if (!number)
                    line.analyzeConfidence = -1;  // refused below with the range
            }
        } else if (!TakeSwitch(line, arg) && std::strncmp(arg, "--", 2) == 0) {
            // Example: "--simulate-fast" names no switch and starts with two dashes, so parsing
            // stops with "Unknown option --simulate-fast".
            return usageError("Unknown option " + QString::fromLocal8Bit(arg));
        }
    }
    // Runs only once every option is known, because "--script x --headless" must pass even though
    // --script comes first.
    line.error = CombinationError(line);
    return line;
}

QString UsageText(ProgramKind kind, const QString& executable) {
    return "Usage: " + executable + " [options]\n" + ProgramTypeName(kind) +
           ", the control program of a Korvane fiber test apparatus.\n\n"
           "Options:\n"
           "  --simulate   run on the simulated apparatus instead of the machine's ports\n"
           "  --headless   run without windows: messages go to standard error and every\n"
           "               question takes its default answer\n"
           "  --script FILE.LDR\n"
           "               with --headless: run this automatic-mode script on the\n"
           "               apparatus, one line a break on standard output, then end\n"
           "               (exit status 0 when it completed, 3 on a problem, 4 when\n"
           "               stopped, 2 when it could not start)\n"
           "  --data FILE  the data file for the results, opened or created\n"
           "  --analyze FILE\n"
           "               print the strength analysis of a data file (bend or tension\n"
           "               layout): the Weibull fits per group and the fatigue parameter\n"
           "               n_d; no apparatus, no windows (exit status 0 when done, 2 when\n"
           "               the file or the options cannot be used)\n"
           "  --group rate|comment|none\n"
           "               with --analyze: group the rows by the set rate (the default),\n"
           "               by comment, or not at all\n"
           "  --confidence C\n"
           "               with --analyze: the confidence of the bounds (default 0.95)\n"
           "  --report OUT.pdf\n"
           "               with --analyze: write the PDF report\n"
           "  --json OUT.json\n"
           "               with --analyze: write every figure as JSON\n"
           "  --virtual-time\n"
           "               with --simulate: the apparatus and the program run on a\n"
           "               clock that skips waits, so a long run takes seconds\n"
           "  --version    print the program and its version, then end\n"
           "  --help, -h   print these options, then end\n";
}

QString VersionText(ProgramKind kind) {
    return ProgramTypeName(kind) + " version " + BuiltVersion() + "\n";
}

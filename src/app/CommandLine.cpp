#include "app/CommandLine.h"

#include <cstring>

namespace {

bool Is(const char* arg, const char* option) {
    return std::strcmp(arg, option) == 0;
}

// Sets the switch `arg` names; false when it names none.
bool TakeSwitch(CommandLine& line, const char* arg) {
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

// The checks that need every option: which options go together.
QString CombinationError(const CommandLine& line) {
    if (!line.script.isEmpty() && !line.headless)
        return "--script runs only with --headless";
    if (line.virtualTime && !line.simulate)
        return "--virtual-time runs only on the simulated apparatus (--simulate)";
    return QString();
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine line;
    auto usageError = [&](const QString& error) {
        line.error = error;
        line.showUsage = true;
        return line;
    };
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (Is(arg, "--script") || Is(arg, "--data")) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
                return usageError(QString::fromLocal8Bit(arg) + " needs a file name");
            QString& value = Is(arg, "--script") ? line.script : line.dataFile;
            value = QString::fromLocal8Bit(argv[++i]);
        } else if (!TakeSwitch(line, arg) && std::strncmp(arg, "--", 2) == 0) {
            return usageError("Unknown option " + QString::fromLocal8Bit(arg));
        }
    }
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
           "  --virtual-time\n"
           "               with --simulate: the apparatus and the program run on a\n"
           "               clock that skips waits, so a long run takes seconds\n"
           "  --version    print the program and its version, then end\n"
           "  --help, -h   print these options, then end\n";
}

QString VersionText(ProgramKind kind) {
    return ProgramTypeName(kind) + " version " + BuiltVersion() + "\n";
}

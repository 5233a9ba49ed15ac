/*
 * Starts every executable: the command line is read first, so mistakes, --help and --version are
 * answered on the console before any Qt object exists. Otherwise control passes to the analysis,
 * the headless or the windowed runner.
 */
#include "app/AppMain.h"

#include <cstdio>

#include "app/CommandLine.h"
#include "app/HeadlessAutoRun.h"
#include "app/HeadlessAnalyze.h"
#include "app/HeadlessClient.h"
#include "app/WindowedClient.h"

namespace {

void Print(FILE* stream, const QString& text) {
    std::fputs(qPrintable(text), stream);
}

}  // namespace

int RunProgram(ProgramKind kind, int argc, char** argv) {
    const CommandLine line = ParseCommandLine(argc, argv);
    // Only the part after the last slash of argv[0] appears in the usage.
    const QString executable = QString::fromLocal8Bit(argv[0]).section('/', -1);
    // None of these needs a display, nor anything of the program.
    if (!line.error.isEmpty()) {
        Print(stderr, line.error + '\n');
        if (line.showUsage)
            Print(stderr, UsageText(kind, executable));
        return kRunFailedToStart;
    }
    if (line.help || line.version) {
        Print(stdout, line.help ? UsageText(kind, executable) : VersionText(kind));
        return 0;
    }
    // --analyze is checked before --headless, and CombinationError has already refused the two
    // together.
    if (!line.analyzeFile.isEmpty())
        return RunAnalyze(kind, line, argc, argv);
    return line.headless ? RunHeadless(kind, line, argc, argv)
                         : RunWindowed(kind, line, argc, argv);
}

// How fast a large data file is opened and rewritten, and how much memory
// that takes, beside Python's csv module reading the same file; then what a
// person's open, sort and delete of one row costs on the same sheet.
//
// Usage: bench_datafile [rows]   (default 100000; the goals are for 1000000)

#include <sys/resource.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <random>

#include "program/ProgramGlobals.h"
#include "startup/ProgramState.h"
#include "seams/Services.h"
#include "data/DataFile.h"
#include "data/DataGlobals.h"
#include "data/Datasheet.h"
#include "data/GridCommands.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDoubles.h"

namespace {

// Peak resident memory of this process (kB), and a reset of that peak so
// that each phase is measured on its own.
long PeakKb() {
    // The VmHWM line looks like "VmHWM:   1234 kB". Dropping the label, trimming and taking the
    // first word gives 1234. It returns −1 when the file cannot be read or the line is absent.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ')[0].toLong();
    return -1;
}

// The same parse as PeakKb, on the current resident size (VmRSS) instead of its peak.
long CurrentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ')[0].toLong();
    return -1;
}

// Writing "5" to clear_refs makes Linux reset the peak resident size to the current one. If the
// file cannot be opened, nothing is reset, and later peaks include earlier phases.
void ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A bend data file as the program writes it: every tenth comment holds a
// comma and quotes, the rest are empty or plain words.
qint64 WriteDataFile(const QString& path, int rows) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    // The header is written as raw bytes, with µ as the single byte 0xB5. The Python script reads
    // it back as cp1252.
    file.write(
        "N,i,g,d (\xB5m),e (%),s (MPa),v (\xB5m/s),e. (%/min),s. (MPa/s),s. nom,t (s),"
        "date,time,comments,df dc zo ga Eo Ea go/v start\r\n");
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    QByteArray chunk;
    char line[512];
    for (int n = 1; n <= rows; ++n) {
        const double d = 900 + 600 * unit(random);
        // The tenth-row case is tested first. So n = 30 gets the quoted comment with doubled
        // quotes, n = 9 gets "ok", and n = 1 gets an empty field.
        const char* comment = n % 10 == 0  ? "\"broke at \"\"clamp\"\", re-run\""
                              : n % 3 == 0 ? "ok"
                                           : "";
        const int length = std::snprintf(
            line, sizeof line,
            "%d,%d:%d,%d,%.1f,%.5f,%.5f,%.5f,%.5f,%.5f,%.5f,%.2f,24/%02d/%02d,%02d:%02d:%02d,%s,"
            "125 250 0 90 72 2.125 %d 24/05/17 13:44:58\r\n",
            n, n / 40 + 1, n % 40 + 1, n % 12 + 1, d, 4 + unit(random), 5000 + 500 * unit(random),
            100.0, 12 + unit(random), 60 + unit(random), 60.0, 10 + 5 * unit(random), n % 12 + 1,
            n % 28 + 1, n % 24, n % 60, (n * 7) % 60, comment, 100);
        chunk.append(line, length);
        // Rows are gathered into a buffer of about 64 KiB before each write. This keeps the
        // writer's own memory small for a million rows while still writing in large pieces.
        if (chunk.size() > (1 << 16)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    // Whatever rows are left below the threshold after the loop.
    file.write(chunk);
    return file.size();
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The defaults (−1 seconds, 0 rows) remain when Python fails or prints anything other than four
// figures.
struct PythonFigures {
    double iterateSeconds = -1;
    double listSeconds = -1;
    long rows = 0;
    long peakKb = 0;
};

PythonFigures TimePythonCsv(const QString& path) {
    // Each mode runs three times and keeps the fastest. The first mode only counts the rows; the
    // second builds the list of rows. The last figure is Python's own peak in kB.
    const QString script = QStringLiteral(
        "import csv, resource, sys, time\n"
        "def run(keep):\n"
        "    t = time.perf_counter()\n"
        "    with open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
        "        r = csv.reader(f)\n"
        "        n = len(list(r)) if keep else sum(1 for _ in r)\n"
        "    return n, time.perf_counter() - t\n"
        "best_iter = min(run(False)[1] for _ in range(3))\n"
        "n, best_list = min((run(True) for _ in range(3)), key=lambda x: x[1])\n"
        "print(n, best_iter, best_list, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    PythonFigures figures;
    // Waits up to ten minutes. On a timeout or a nonzero exit, it prints Python's error output and
    // returns the defaults.
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        std::fprintf(stderr, "python3 failed: %s\n", python.readAllStandardError().constData());
        return figures;
    }
    const QList<QByteArray> out = python.readAllStandardOutput().trimmed().split(' ');
    if (out.size() == 4) {
        figures.rows = out[0].toLong();
        figures.iterateSeconds = out[1].toDouble();
        figures.listSeconds = out[2].toDouble();
        figures.peakKb = out[3].toLong();
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    // Without an argument the sheet has 100000 rows. A non-numeric argument becomes 0 through
    // atoi.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    // Nobody at the keyboard: every dialog counts as a failure of the run.
    ScriptedDialogs dialogs;
    MemorySettings settings;
    TestPump pump;
    RecordingSound sound;
    TestProcessControl process;
    Services& services = Svc();
    services.dialogs = &dialogs;
    services.settings = &settings;
    services.pump = &pump;
    services.sound = &sound;
    services.process = &process;

    // The state is reset and the program type set before the parameters load, and the empty
    // datasheet is built last.
    ResetProgramState();
    SetProgramType(ProgramKind::BivaneDirect);
    LoadParameters();
    InitDatasheet();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.dat"));
    const qint64 fileBytes = WriteDataFile(path, rows);
    const double fileMb = double(fileBytes) / (1 << 20);
    std::printf("data file: %d rows, %.1f MB\n\n", rows, fileMb);

    // Reading: the best of three, the memory of the first.
    ResetPeak();
    const long before = CurrentKb();
    double readSeconds = 1e9;
    long readPeak = 0;
    for (int run = 0; run < 3; ++run) {
        InitDatasheet();
        const auto start = std::chrono::steady_clock::now();
        // A read counts as failed when file2grd reports failure or the sheet holds a different
        // number of rows than were written.
        if (!file2grd(path) || DataRowCount() != rows) {
            std::fprintf(stderr, "file2grd failed\n");
            return 1;
        }
        readSeconds = std::min(readSeconds, Seconds(start));
        // Only the first of the three reads gives the memory figure.
        if (run == 0)
            readPeak = PeakKb();
    }
    // Resident size after the third read, with the sheet still held.
    const long held = CurrentKb();

    ResetPeak();
    const long beforeRewrite = CurrentKb();
    double rewriteSeconds = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (!RewriteDataFile()) {
            std::fprintf(stderr, "RewriteDataFile failed\n");
            return 1;
        }
        rewriteSeconds = std::min(rewriteSeconds, Seconds(start));
    }
    const long rewritePeak = PeakKb();
    // Python reads the file as RewriteDataFile last left it.
    const PythonFigures python = TimePythonCsv(path);

    const double fileKb = double(fileBytes) / 1024;
    const double readRate = rows / readSeconds;
    const double pythonRate = python.rows / python.iterateSeconds;
    // Both figures are in kB. For example, a 100 MB file whose read raises the peak by 300 MB
    // gives a growth of 3.0.
    const double readGrowth = double(readPeak - before) / fileKb;
    std::printf("file2grd            %8.3f s  %10.0f rows/s\n", readSeconds, readRate);
    std::printf(
        "  peak memory       %8.1f MB above the %.1f MB before reading = %.2f x file size"
        " (process peak %.1f MB; datasheet held afterwards %.1f MB = %.2f x)\n",
        (readPeak - before) / 1024.0, before / 1024.0, readGrowth, readPeak / 1024.0,
        (held - before) / 1024.0, double(held - before) / fileKb);
    std::printf("RewriteDataFile     %8.3f s  %10.0f rows/s\n", rewriteSeconds,
                rows / rewriteSeconds);
    std::printf("  peak memory       %8.1f MB above the %.1f MB held before the rewrite\n",
                (rewritePeak - beforeRewrite) / 1024.0, beforeRewrite / 1024.0);
    std::printf(
        "python csv.reader   %8.3f s  %10.0f rows/s  (iterating; %.3f s into a list;"
        " python peak %.1f MB)\n",
        python.iterateSeconds, pythonRate, python.listSeconds, python.peakKb / 1024.0);
    std::printf("\ngoal file2grd >= csv.reader:  %s (%.2f x)\n",
                readRate >= pythonRate ? "met" : "NOT MET", readRate / pythonRate);
    std::printf("goal peak < 5 x file size:    %s (%.2f x)\n", readGrowth < 5 ? "met" : "NOT MET",
                readGrowth);

    // Open, sort by a column and delete one row (which renumbers the rows
    // and rewrites the file), from an empty sheet: the peak of the whole.
    InitDatasheet();
    // After the sheet is emptied, the peak restarts from here. The open, the sort and the delete
    // are then measured as one sequence.
    ResetPeak();
    const long beforeSequence = CurrentKb();
    auto start = std::chrono::steady_clock::now();
    if (!file2grd(path)) {
        std::fprintf(stderr, "file2grd failed\n");
        return 1;
    }
    const double openSeconds = Seconds(start);
    const long sheetKb = CurrentKb() - beforeSequence;
    start = std::chrono::steady_clock::now();
    SortGrid(6);
    const double sortSeconds = Seconds(start);
    // The delete is expected to raise two dialogs titled DELETE ROW, answered in order with 2 and
    // then 1. Any other dialog ends up in dialogs.failures.
    dialogs.Expect(QStringLiteral("DELETE ROW"), 2).Expect(QStringLiteral("DELETE ROW"), 1);
    start = std::chrono::steady_clock::now();
    // The row is taken from the middle of the sheet: with 100000 rows it is 50002. Afterwards
    // exactly one row must be gone.
    if (!DeleteDataRow(2 + rows / 2) || DataRowCount() != rows - 1) {
        std::fprintf(stderr, "DeleteDataRow failed\n");
        return 1;
    }
    const double deleteSeconds = Seconds(start);
    // Taken before the renumbering below, so that step adds nothing to the sequence's peak.
    const long sequencePeak = PeakKb() - beforeSequence;
    // The renumbering on its own (the file is not rewritten for this one).
    start = std::chrono::steady_clock::now();
    RemoveDataLine(rows / 3);
    const double renumberSeconds = Seconds(start);
    const double sequenceGrowth = sequencePeak / fileKb;
    std::printf("\nopen + sort + delete one row, %d rows:\n", rows);
    std::printf(
        "  file2grd %.3f s, SortGrid %.3f s, DeleteDataRow (renumber + rewrite) %.3f s, "
        "renumbering alone %.3f s\n",
        openSeconds, sortSeconds, deleteSeconds, renumberSeconds);
    std::printf(
        "  peak memory       %8.1f MB above the %.1f MB before opening = %.2f x file size, "
        "%.2f x the datasheet held after opening (%.1f MB)\n",
        sequencePeak / 1024.0, beforeSequence / 1024.0, sequenceGrowth,
        double(sequencePeak) / double(std::max(sheetKb, 1L)), sheetKb / 1024.0);
    std::printf("goal open+sort+delete peak <= 2 x file size: %s (%.2f x)\n",
                sequenceGrowth <= 2 ? "met" : "NOT MET", sequenceGrowth);
    for (const QString& failure : dialogs.failures) std::printf("%s\n", qPrintable(failure));
    // The exit status depends only on unexpected dialogs. The speed and memory goals are printed
    // as met or NOT MET, but they do not fail the run.
    return dialogs.failures.isEmpty() ? 0 : 1;
}

// bivane-sc-sim: the simulated System Controller on a pseudo-terminal. It
// prints the device path on the first line of standard output and answers
// on it until it is stopped (SIGINT, SIGTERM, or the end of the program
// that started it). Point the program's "SerialDevice" setting at the path,
// or start it through --simulate. Its standard input is the operator at the
// apparatus: one command a line, one answer a line (OperatorPanel.h).

#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/sc/OperatorPanel.h"
#include "sim/sc/PtyServer.h"

namespace {

// Set by the signal handler and polled by ServeOperator; it is atomic because the handler may run
// between any two reads of the loop.
std::atomic<bool> stopRequested{false};

// Does nothing but set the flag, so the operator loop notices the stop within one poll interval
// and main then stops the server in order.
void OnSignal(int) {
    stopRequested = true;
}

const char kUsage[] =
    "usage: bivane-sc-sim [options]\n"
    "  --mode bend|tensile|strip|pullout   apparatus behind the controller (bend)\n"
    "  --firmware VERSION                  version the controller reports (1.1)\n"
    "  --seed N                            seed of the specimens and the noise (1)\n"
    "  --virtual [SECONDS]                 virtual time: each status request lets\n"
    "                                      SECONDS pass (0.3); otherwise real time\n"
    "  --reversed-wiring                   motor wired the other way round\n"
    "  --truth-file PATH                   append every break and every force-\n"
    "                                      position upload to this CSV file\n"
    "  --record-spacing STEPS              steps between force-position records\n"
    "                                      (100); 0: one every millisecond moved\n"
    "  --max-step-rate STEPS_PER_S         the drive's fastest step rate (20000)\n"
    "  --step-clock HZ                     the step timer's clock, for rates on its\n"
    "                                      grid (1000000 is typical); 0: exact (0)\n"
    "  --speed-delay SECONDS               from \"v\" to the new speed (0.02)\n"
    "  --silent                            never reply\n"
    "  --garble                            every reply has a non-hex character\n"
    "  --short                             every reply loses its last character\n"
    "  --noise TEXT                        TEXT before every reply\n"
    "  --chunk BYTES  --chunk-delay MS     replies in pieces, MS apart\n"
    "  --slow MS                           every reply waits MS\n"
    "\n"
    "The first line of standard output is the device to open as the serial port.\n"
    "Malformed commands (a field missing or not hex, a rate that is not a number)\n"
    "are dropped unanswered and change nothing, as the firmware does.\n"
    "\n"
    "Standard input is the operator at the apparatus; each line gets one answer\n"
    "line, \"ok\" and the rig's state as name=value fields, or \"error: \" and why:\n"
    "  local on|off      the drive's local/remote switch (state 10)\n"
    "  disable on|off    the Disable switch: contact detection off (state 5)\n"
    "  jog+ on|off       the Jog + key held (input bit 0)\n"
    "  jog- on|off       the Jog - key held (input bit 2)\n"
    "  key on|off        the key switch (input bit 1)\n"
    "  pause             the pause key: a running move holds (state 12) until \"g\"\n"
    "  load NEWTONS [CH] a calibration load on the load cell (of channel CH)\n"
    "  mass KG [CH]      the same as a mass in kilograms\n"
    "  drift AU_PER_S    the load cells' zero drifts from now on (0 stops it)\n"
    "  fibers COUNT      put COUNT fresh fibers between the faceplates (bend)\n"
    "  spacing STEPS     steps between force-position records (0 to 65535)\n"
    "  show              the state, positions, inputs, stress, fibers, load\n"
    "Tensile specimens mounted from then on (tensile):\n"
    "  slack MM          mounted with MM of slack\n"
    "  seat UM [N]       grips give UM as they seat, mostly below N newtons\n"
    "  slip N UM [DROP]  grips slip at N newtons, UM in all, the load falling by\n"
    "                    the fraction DROP at each slip; \"slip off\" holds\n"
    "  coating N         the coating carries N newtons per unit strain\n"
    "  gauge MM          the gauge length\n"
    "  strength MPA      a forced inert strength; \"strength off\" draws them\n"
    "  mount             a fresh specimen mounted now\n";

// Unknown names leave `mode` as it was and return false, which makes ParseArguments fail.
bool ParseMode(const char* text, RigMode& mode) {
    const std::string name = text;
    if (name == "bend")
        mode = RigMode::Bend;
    else if (name == "tensile")
        mode = RigMode::Tensile;
    else if (name == "strip")
        mode = RigMode::Strip;
    else if (name == "pullout")
        mode = RigMode::Pullout;
    else
        return false;
    return true;
}

// Reads the options; false on a mistake.
bool ParseArguments(int argc, char** argv, ControllerConfig& config, FaultPlan& faults) {
    // Each option that takes a value consumes it by advancing `i`, so the loop resumes at the next
    // option.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Computed before any consumption; each branch takes at most one value, so this stays
        // correct within the iteration.
        const bool hasValue = i + 1 < argc;
        // Unlike `real`, this helper fails only when the value is missing; the text is taken by
        // atoi as it stands.
        auto number = [&](int& out) {
            if (!hasValue)
                return false;
            out = std::atoi(argv[++i]);
            return true;
        };
        // A real number not below `least`.
        auto real = [&](double& out, double least) {
            if (!hasValue)
                return false;
            char* end = nullptr;
            const double value = std::strtod(argv[++i], &end);
            // Rejects text with no number at all, trailing characters, infinities and NaN, and
            // values below `least`. For example, "12x" fails because `end` stops at 'x'.
            if (end == argv[i] || *end != '\0' || !std::isfinite(value) || value < least)
                return false;
            out = value;
            return true;
        };
        // Without a value, or with a name other than the four modes, the whole command line is
        // rejected.
        if (arg == "--mode") {
            if (!hasValue || !ParseMode(argv[++i], config.mode))
                return false;
        } else if (arg == "--firmware") {
            if (!hasValue)
                return false;
            config.firmware = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--seed") {
            if (!hasValue)
                return false;
            // Parsed as a base-10 unsigned 64-bit value.
            config.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--virtual") {
            // The value after --virtual is optional. It is consumed only when the next argument
            // does not start with '-', so "--virtual --seed 3" keeps 0.3 s.
            config.virtualStep = 0.3;
            if (hasValue && argv[i + 1][0] != '-')
                config.virtualStep = std::atof(argv[++i]);
            // Zero and negative steps are refused, including text that atof reads as 0.
            if (config.virtualStep <= 0)
                return false;
        } else if (arg == "--truth-file") {
            if (!hasValue)
                return false;
            config.truthFile = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--record-spacing") {
            double steps = 0;
            // The spacing must be a whole number from 0 to 65535. For example, "100.5" fails the
            // floor test and "70000" exceeds 0xFFFF.
            if (!real(steps, 0) || steps > 0xFFFF || steps != std::floor(steps))
                return false;
            config.recordSpacing = int(steps);
        } else if (arg == "--max-step-rate") {
            // At least one step per second; the step clock and speed delay below may be 0.
            if (!real(config.maxStepRate, 1))
                return false;
        } else if (arg == "--step-clock") {
            if (!real(config.stepClock, 0))
                return false;
        } else if (arg == "--speed-delay") {
            if (!real(config.speedFactorDelay, 0))
                return false;
        } else if (arg == "--reversed-wiring") {
            config.reversedWiring = true;
        } else if (arg == "--silent") {
            // The usage text describes --silent, --garble and --short as affecting every reply;
            // this parser expresses that as -1.
            faults.silentReplies = -1;
        } else if (arg == "--garble") {
            faults.garbledReplies = -1;
        } else if (arg == "--short") {
            faults.shortReplies = -1;
        } else if (arg == "--noise") {
            if (!hasValue)
                return false;
            faults.noise = argv[++i];
        } else if (arg == "--chunk") {
            if (!number(faults.chunkSize))
                return false;
        } else if (arg == "--chunk-delay") {
            if (!number(faults.chunkDelayMs))
                return false;
        } else if (arg == "--slow") {
            if (!number(faults.replyDelayMs))
                return false;
        } else {
            // Any unrecognized argument fails the parse, so main prints the usage and exits with
            // status 2.
            return false;
        }
    }
    return true;
}

// The operator command runs against the model inside server.WithModel. Its answer goes out as
// exactly one line, matching the one-answer-per-line reading in ScSimulatorProcess::Control.
void Answer(PtyServer& server, const QByteArray& line) {
    const QByteArray answer =
        server.WithModel([&](ControllerModel& model) { return OperatorCommand(model, line); });
    std::printf("%s\n", answer.constData());
    // Standard output to a pipe is fully buffered, so without this flush the answer could sit
    // unread while the other side waits for it.
    std::fflush(stdout);
}

// Takes the operator's lines from standard input until a stop is asked for.
// When the input ends (nobody at the apparatus), the controller goes on
// serving the port.
void ServeOperator(PtyServer& server) {
    // Holds a partial line across reads; text after the last newline waits for the rest of its
    // line.
    QByteArray pending;
    bool inputOpen = true;
    while (!stopRequested) {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        // The 100 ms poll timeout lets the loop check stopRequested about ten times a second. Once
        // input has closed, it sleeps instead, since polling a descriptor at end of input would
        // return at once again and again.
        if (!inputOpen || ::poll(&fd, 1, 100) <= 0) {
            if (!inputOpen)
                ::usleep(100000);
            continue;
        }
        char buffer[1024];
        // Reads at most 1024 bytes; a longer line simply arrives over several passes and is joined
        // in `pending`.
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            // A return of 0 means end of input. A negative return also closes the input, unless a
            // signal interrupted the read (EINTR); in that case the loop retries after checking
            // stopRequested.
            inputOpen = n < 0 && errno == EINTR;
            continue;
        }
        pending.append(buffer, n);
        // Answers every complete line in order. For example, pending "show\nload 1" answers "show"
        // and keeps "load 1" for the next read.
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            Answer(server, pending.left(end));
            pending.remove(0, end + 1);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Help is given only when it is the sole argument; "--help" alongside other options is an
    // unknown option and gets the usage on standard error.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    ControllerConfig config;
    FaultPlan faults;
    // Exit status 2 marks bad options; 1, below, marks a pseudo-terminal that could not be opened.
    if (!ParseArguments(argc, argv, config, faults)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // A controller nobody talks to any more has no reason to stay.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Both signals only set the flag, so the normal path through server.Stop runs after
    // ServeOperator returns.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    PtyServer server(config);
    QString error;
    // Nothing has been printed to standard output yet, so a starter waiting for the device path
    // sees no line and times out, while the reason goes to standard error.
    if (!server.Open(&error)) {
        std::fprintf(stderr, "bivane-sc-sim: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    server.SetFaults(faults);
    // The device path must be the first standard-output line; ScSimulatorProcess::Start reads
    // exactly this line. It is printed before serving and operator answers begin.
    std::printf("%s\n", server.SlavePath().toLocal8Bit().constData());
    std::fflush(stdout);
    server.Start();
    // Blocks until a signal sets stopRequested; end of standard input alone does not return.
    ServeOperator(server);
    server.Stop();
    return 0;
}

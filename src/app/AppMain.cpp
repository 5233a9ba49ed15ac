#include "app/AppMain.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/ConsoleDialogs.h"
#include "app/HeadlessAutoRun.h"
#include "auto/AutoModeState.h"
#include "seams/Services.h"
#include "startup/Startup.h"
#include "params/Parameters.h"
#include "program/Settings.h"
#include "platform/CurlHttpFetcher.h"
#include "platform/CurlMailer.h"
#include "platform/IniSettingsStore.h"
#include "platform/InstanceLock.h"
#include "platform/ParportReport.h"
#include "platform/PpdevPortIo.h"
#include "platform/QtEventPump.h"
#include "platform/QtSerialLink.h"
#include "platform/SteadyClock.h"
#include "sim/SimulatedPortIo.h"
#include "sim/VirtualClock.h"
#include "sim/sc/ScSimulatorProcess.h"
#include "ui/QtAppWindows.h"
#include "ui/QtDialogs.h"
#include "ui/QtProcessControl.h"
#include "ui/QtSound.h"
#include "ui/frmScSimulator.h"
#include "ui/frmSimulator.h"

CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine line;
    // The value of an option that takes one, or an error when it is missing.
    auto value = [&](int& i, QString& into) {
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            line.error = QString::fromLocal8Bit(argv[i]) + " needs a file name";
            return;
        }
        into = QString::fromLocal8Bit(argv[++i]);
    };
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--simulate") == 0)
            line.simulate = true;
        else if (std::strcmp(arg, "--headless") == 0)
            line.headless = true;
        else if (std::strcmp(arg, "--virtual-time") == 0)
            line.virtualTime = true;
        else if (std::strcmp(arg, "--script") == 0)
            value(i, line.script);
        else if (std::strcmp(arg, "--data") == 0)
            value(i, line.dataFile);
        else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)
            line.help = true;
        else if (std::strcmp(arg, "--version") == 0)
            line.version = true;
    }
    if (line.error.isEmpty() && !line.script.isEmpty() && !line.headless)
        line.error = "--script runs only with --headless";
    if (line.error.isEmpty() && line.virtualTime && !line.simulate)
        line.error = "--virtual-time runs only on the simulated apparatus (--simulate)";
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

namespace {

// A run without windows prints only the program's own lines: the platform
// layer's notes about what the offscreen screen cannot do are dropped.
void QuietPlatformMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const bool platformNote = (context.category && std::strncmp(context.category, "qt.", 3) == 0) ||
                              text.startsWith("This plugin does not support") ||
                              text.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set");
    if (platformNote && type != QtFatalMsg)
        return;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Everything the program talks to, alive for the whole run.
struct RealServices {
    IniSettingsStore settings;
    SteadyClock steadyClock;
    VirtualClock virtualClock;
    QtEventPump pump;
    QtSound sound;
    QtProcessControl process;
    CurlHttpFetcher http;
    CurlMailer mailer;
    ParportReport printerPorts;
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<PortIo> portIo;
    SimulatedPortIo* simulatedPort = nullptr;
    ScSimulatorProcess controllerSimulator;
    std::unique_ptr<SerialLinkFactory> serial;

    explicit RealServices(const CommandLine& line) {
        if (line.headless) {
            auto console = std::make_unique<ConsoleDialogs>();
            console->AnswerDataFile(line.dataFile);
            dialogs = std::move(console);
        } else {
            dialogs = std::make_unique<QtDialogs>();
        }
        Services& s = Svc();
        s.settings = &settings;
        s.clock = line.virtualTime ? static_cast<Clock*>(&virtualClock) : &steadyClock;
        s.pump = &pump;
        s.sound = &sound;
        s.process = &process;
        s.http = &http;
        s.mailer = &mailer;
        s.printerPorts = &printerPorts;
        s.dialogs = dialogs.get();
    }

    // The printer port: the machine's own, or the simulated bend rig's.
    void ConnectPorts(bool simulate) {
        if (simulate) {
            BendRigConfig rig;
            // The operator loads the fibers, unless the loader feeds them.
            rig.fibersPerLoad = [] {
                return AutoMode.AutoModeRunning && Param.LoaderAttached ? 0
                                                                        : int(Param.TestingCount);
            };
            rig.seed = BendRigSeed(settings.Get("AllApps", "SimulatorSeed", QString()));
            rig.truthFile = settings.Get("AllApps", "SimulatorTruthFile", QString()).trimmed();
            auto simulated = std::make_unique<SimulatedPortIo>(*Svc().clock, rig);
            simulatedPort = simulated.get();
            portIo = std::move(simulated);
        } else {
            portIo = std::make_unique<PpdevPortIo>();
        }
        Svc().portIo = portIo.get();
    }

    // The serial ports: the machine's, with the simulated System Controller
    // as COM1 when the apparatus is simulated and a controller drives it.
    void ConnectSerial(ProgramKind kind, bool simulate) {
        QStringList configured{settings.Get("AllApps", kSerialDeviceSetting, QString())};
        if (simulate && Prog.Rabbit) {
            QString error;
            const QString program =
                ScSimulatorProcess::ExecutableBeside(QCoreApplication::applicationDirPath());
            if (controllerSimulator.Start(program, {"--mode", SimulatorMode(kind)}, &error))
                configured = QStringList{controllerSimulator.DevicePath()};
            else
                qWarning("The simulated System Controller did not start: %s", qPrintable(error));
        }
        auto ports =
            std::make_unique<QtSerialLinkFactory>(QtSerialLinkFactory::SystemComMap(configured));
        // A line fault is told once the exchange that met it has ended.
        ports->SetErrorEvent([](int eventNumber) {
            QTimer::singleShot(0, [eventNumber] {
                MsgBox("Serial port error " + QString::number(eventNumber) + " encountered",
                       Mb::Information);
            });
        });
        serial = std::move(ports);
        Svc().serial = serial.get();
    }

    // The simulated apparatus's front panel, for the switches the program
    // asks the user to flip: the bend rig's own, or the controller's worked
    // through its operator channel.
    std::unique_ptr<QWidget> MakePanel() {
        std::unique_ptr<QWidget> panel;
        if (Prog.Rabbit && controllerSimulator.Running()) {
            panel = std::make_unique<frmScSimulator>(
                [this](const QString& line) { return controllerSimulator.Control(line, 500); },
                Prog.LoadCellType);
        } else if (!Prog.Rabbit && simulatedPort) {
            panel = std::make_unique<frmSimulator>(simulatedPort->Rig(), simulatedPort->Bus());
        }
        if (panel) {
            panel->move(20, 20);
            panel->show();
        }
        return panel;
    }

    static QString SimulatorMode(ProgramKind kind) {
        switch (kind) {
            case ProgramKind::Mavek:
                return "strip";
            case ProgramKind::Draxo:
                return "pullout";
            case ProgramKind::Kortel:
            case ProgramKind::Quillo:
            case ProgramKind::Wendo:
                return "tensile";
            default:
                return "bend";
        }
    }
};

}  // namespace

namespace {

// The program ends as the Exit button ends it: the apparatus released and
// the parameters, with the run's counters, stored.
int EndScriptRun(int status) {
    ShutDown();
    return status;
}

}  // namespace

int RunProgram(ProgramKind kind, int argc, char** argv) {
    CommandLine line = ParseCommandLine(argc, argv);
    // Neither needs a display, nor anything of the program.
    if (!line.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(line.error));
        return kRunFailedToStart;
    }
    if (line.help || line.version) {
        const QString executable = QString::fromLocal8Bit(argv[0]).section('/', -1);
        std::fputs(qPrintable(line.help ? UsageText(kind, executable) : VersionText(kind)), stdout);
        return 0;
    }
    if (line.headless) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(QuietPlatformMessages);
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Korvane");
    QApplication::setApplicationName("Korvane");
    QApplication::setQuitOnLastWindowClosed(false);
    RealServices services(line);

    // The apparatus choice is remembered: a setting can make the simulated
    // apparatus the default as well as the flag.
    const bool simulate = line.simulate || Svc().settings->Get("AllApps", "Apparatus", QString())
                                                   .compare("simulated", Qt::CaseInsensitive) == 0;
    QtAppWindows windows(simulate ? QStringLiteral(" [simulated apparatus]") : QString(),
                         line.headless);
    Prog.Simulated = simulate;
    InstanceLock lock;
    // Nothing of the apparatus is opened before start-up knows this copy is
    // the only one running: a refused second copy starts no simulator and
    // shows no panel.
    std::unique_ptr<QWidget> panel;
    auto openApparatus = [&] {
        services.ConnectPorts(simulate);
        services.ConnectSerial(kind, simulate);
        if (simulate && !line.headless)
            panel = services.MakePanel();
    };
    try {
        if (!Main(kind, windows, lock, openApparatus))
            return 0;
        if (!line.script.isEmpty())
            return EndScriptRun(RunScriptHeadless(line.script, line.dataFile));
    } catch (const ProgramEnded& ended) {
        return ended.code;
    }
    return app.exec();
}

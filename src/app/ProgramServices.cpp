#include "app/ProgramServices.h"

#include <QCoreApplication>
#include <QTimer>

#include "program/WritableProgramGlobals.h"
#include "auto/AutoModeState.h"
#include "params/Parameters.h"
#include "platform/PpdevPortIo.h"
#include "platform/QtSerialLink.h"
#include "program/Settings.h"
#include "seams/Services.h"
#include "startup/Startup.h"

namespace {

RigMode SimulatorMode(ProgramKind kind) {
    switch (kind) {
        case ProgramKind::Mavek:
            return RigMode::Strip;
        case ProgramKind::Draxo:
            return RigMode::Pullout;
        case ProgramKind::Kortel:
        case ProgramKind::Quillo:
        case ProgramKind::Wendo:
            return RigMode::Tensile;
        default:
            return RigMode::Bend;
    }
}

QString SimulatorModeName(RigMode mode) {
    switch (mode) {
        case RigMode::Strip:
            return "strip";
        case RigMode::Pullout:
            return "pullout";
        case RigMode::Tensile:
            return "tensile";
        default:
            return "bend";
    }
}

}  // namespace

ProgramServices::ProgramServices(bool virtualTime, Dialogs& dialogs, Sound& sound,
                                 ProcessControl& process)
    : virtualTime_(virtualTime) {
    Services& s = Svc();
    s.settings = &settings_;
    s.clock = virtualTime ? static_cast<Clock*>(&virtualClock_) : &steadyClock_;
    s.pump = &pump_;
    s.sound = &sound;
    s.process = &process;
    s.http = &http_;
    s.mailer = &mailer_;
    s.printerPorts = &printerPorts_;
    s.dialogs = &dialogs;
}

ProgramServices::~ProgramServices() = default;

bool ProgramServices::SimulatedApparatus(bool flag) {
    return flag || settings_.Get("AllApps", "Apparatus", QString())
                           .compare("simulated", Qt::CaseInsensitive) == 0;
}

bool ProgramServices::StartUp(ProgramKind kind, AppWindows& windows, bool simulate,
                              const std::function<void()>& apparatusOpened) {
    WritableProgramGlobals().Simulated = simulate;
    // Nothing of the apparatus is opened before start-up knows this copy is
    // the only one running: a refused second copy starts no simulator.
    return Main(kind, windows, lock_, [&] {
        ConnectPorts(simulate);
        ConnectSerial(kind, simulate);
        if (apparatusOpened)
            apparatusOpened();
    });
}

// The printer port: the machine's own, or the simulated bend rig's.
void ProgramServices::ConnectPorts(bool simulate) {
    if (simulate) {
        BendRigConfig rig;
        // The operator loads the fibers, unless the loader feeds them.
        rig.fibersPerLoad = [] {
            return AutoMode.AutoModeRunning && Param.LoaderAttached ? 0 : int(Param.TestingCount);
        };
        rig.seed = BendRigSeed(settings_.Get("AllApps", "SimulatorSeed", QString()));
        rig.truthFile = settings_.Get("AllApps", "SimulatorTruthFile", QString()).trimmed();
        auto simulated = std::make_unique<SimulatedPortIo>(*Svc().clock, rig);
        simulatedPort_ = simulated.get();
        portIo_ = std::move(simulated);
    } else {
        portIo_ = std::make_unique<PpdevPortIo>();
    }
    Svc().portIo = portIo_.get();
}

// The serial ports: the machine's, with the simulated System Controller as
// COM1 when the apparatus is simulated and a controller drives it. On
// virtual time the controller lives inside the program, on its clock.
void ProgramServices::ConnectSerial(ProgramKind kind, bool simulate) {
    if (simulate && Prog.Rabbit && virtualTime_) {
        StartControllerInProcess(kind);
        return;
    }
    QStringList configured{settings_.Get("AllApps", kSerialDeviceSetting, QString())};
    if (simulate && Prog.Rabbit)
        configured = StartControllerProcess(kind);
    auto ports =
        std::make_unique<QtSerialLinkFactory>(QtSerialLinkFactory::SystemComMap(configured));
    // A line fault is told once the exchange that met it has ended.
    ports->SetErrorEvent([](int eventNumber) {
        QTimer::singleShot(0, [eventNumber] {
            MsgBox("Serial port error " + QString::number(eventNumber) + " encountered",
                   Mb::Information);
        });
    });
    serial_ = std::move(ports);
    Svc().serial = serial_.get();
}

// bivane-sc-sim beside the program, on a pseudo-terminal; the device the
// program is to open first (the configured one when the simulator does not
// start).
QStringList ProgramServices::StartControllerProcess(ProgramKind kind) {
    QString error;
    const QString program =
        ScSimulatorProcess::ExecutableBeside(QCoreApplication::applicationDirPath());
    const QStringList arguments = ScSimulatorProcess::Arguments(
        SimulatorModeName(SimulatorMode(kind)), SimulatorSetting("SimulatorSeed"),
        SimulatorSetting("SimulatorTruthFile"));
    if (controllerSimulator_.Start(program, arguments, &error))
        return QStringList{controllerSimulator_.DevicePath()};
    qWarning("The simulated System Controller did not start: %s", qPrintable(error));
    return QStringList{settings_.Get("AllApps", kSerialDeviceSetting, QString())};
}

void ProgramServices::StartControllerInProcess(ProgramKind kind) {
    ControllerConfig config = Config(SimulatorMode(kind), BendRigSeed(SimulatorSetting("SimulatorSeed")));
    config.truthFile = SimulatorSetting("SimulatorTruthFile").trimmed();
    inProcessController_ = std::make_unique<InProcessController>(*Svc().clock, config);
    Svc().serial = inProcessController_.get();
}

QString ProgramServices::SimulatorSetting(const QString& key) {
    return settings_.Get("AllApps", key, QString());
}

std::function<QString(const QString&)> ProgramServices::ControllerOperator() {
    if (inProcessController_)
        return [this](const QString& line) { return inProcessController_->Control(line); };
    if (controllerSimulator_.Running())
        return [this](const QString& line) { return controllerSimulator_.Control(line, 500); };
    return {};
}

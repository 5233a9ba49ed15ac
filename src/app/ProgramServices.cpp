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

QString SimulatorMode(ProgramKind kind) {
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

}  // namespace

ProgramServices::ProgramServices(bool virtualTime, Dialogs& dialogs, Sound& sound,
                                 ProcessControl& process) {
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
// COM1 when the apparatus is simulated and a controller drives it.
void ProgramServices::ConnectSerial(ProgramKind kind, bool simulate) {
    QStringList configured{settings_.Get("AllApps", kSerialDeviceSetting, QString())};
    if (simulate && Prog.Rabbit) {
        QString error;
        const QString program =
            ScSimulatorProcess::ExecutableBeside(QCoreApplication::applicationDirPath());
        const QStringList arguments = ScSimulatorProcess::Arguments(
            SimulatorMode(kind), settings_.Get("AllApps", "SimulatorSeed", QString()),
            settings_.Get("AllApps", "SimulatorTruthFile", QString()));
        if (controllerSimulator_.Start(program, arguments, &error))
            configured = QStringList{controllerSimulator_.DevicePath()};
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
    serial_ = std::move(ports);
    Svc().serial = serial_.get();
}

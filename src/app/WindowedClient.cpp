#include "app/WindowedClient.h"

#include <QApplication>
#include <memory>

#include "app/ProgramServices.h"
#include "app/StopSignals.h"
#include "ui/QtAppWindows.h"
#include "ui/QtDialogs.h"
#include "ui/QtProcessControl.h"
#include "ui/QtSound.h"
#include "ui/frmScSimulator.h"
#include "ui/frmSimulator.h"

namespace {

// The simulated apparatus's front panel, for the switches the program asks
// the user to flip: the bend rig's own, or the controller's worked through
// its operator channel.
std::unique_ptr<QWidget> MakeSimulatorPanel(ProgramServices& services) {
    std::unique_ptr<QWidget> panel;
    auto controllerOperator = services.ControllerOperator();
    if (Prog.Rabbit && controllerOperator) {
        panel = std::make_unique<frmScSimulator>(std::move(controllerOperator), Prog.LoadCellType);
    } else if (!Prog.Rabbit && services.SimulatedPort()) {
        SimulatedPortIo* port = services.SimulatedPort();
        panel = std::make_unique<frmSimulator>(port->Rig(), port->Bus());
    }
    if (panel) {
        panel->move(20, 20);
        panel->show();
    }
    return panel;
}

}  // namespace

int RunWindowed(ProgramKind kind, const CommandLine& line, int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Korvane");
    QApplication::setApplicationName("Korvane");
    QApplication::setQuitOnLastWindowClosed(false);
    QtDialogs dialogs;
    QtSound sound;
    QtProcessControl process;
    ProgramServices services(line.virtualTime, dialogs, sound, process);

    const bool simulate = services.SimulatedApparatus(line.simulate);
    QtAppWindows windows(simulate ? QStringLiteral(" [simulated apparatus]") : QString());
    std::unique_ptr<QWidget> panel;
    try {
        const bool goOn = services.StartUp(kind, windows, simulate, [&] {
            if (simulate)
                panel = MakeSimulatorPanel(services);
        });
        if (!goOn)
            return 0;
    } catch (const ProgramEnded& ended) {
        return ended.code;
    }
    // During automatic mode a termination, an interrupt or a hang-up is the
    // stop button; otherwise it ends the program as it always did.
    const StopSignals stopSignals([&windows](int signal) {
        frmMain* main = windows.Main();
        if (!main || !main->StopAutoModeForSignal())
            StopSignals::EndAsUnhandled(signal);
    });
    return app.exec();
}

#pragma once
// Everything the program talks to that both clients share, alive for the
// whole run: the settings, the clock, the event pump, the web and mail
// clients, the ports of the apparatus (the machine's or the simulated
// apparatus's) and the lock that keeps this copy the only one. The client
// brings what differs: the dialogs, the sound and how the process ends.

#include <functional>
#include <memory>

#include "platform/CurlHttpFetcher.h"
#include "platform/CurlMailer.h"
#include "platform/ParportReport.h"
#include "platform/IniSettingsStore.h"
#include "platform/InstanceLock.h"
#include "platform/QtEventPump.h"
#include "platform/SteadyClock.h"
#include "program/ProgramGlobals.h"
#include "sim/SimulatedPortIo.h"
#include "sim/VirtualClock.h"
#include "sim/sc/InProcessController.h"
#include "sim/sc/ScSimulatorProcess.h"

class AppWindows;
class Dialogs;
class PortIo;
class ProcessControl;
class SerialLinkFactory;
class Sound;

class ProgramServices {
public:
    // Registers every service with Svc(). `virtualTime`: the program runs on
    // the clock that skips waits.
    ProgramServices(bool virtualTime, Dialogs& dialogs, Sound& sound, ProcessControl& process);
    ~ProgramServices();
    ProgramServices(const ProgramServices&) = delete;
    ProgramServices& operator=(const ProgramServices&) = delete;

    // The flag, or the remembered choice: a setting can make the simulated
    // apparatus the default.
    bool SimulatedApparatus(bool flag);

    // Runs start-up on `windows`. The apparatus is opened once start-up
    // knows this copy is the only one running, then `apparatusOpened` runs.
    // False: the program is not to go on (another copy runs).
    bool StartUp(ProgramKind kind, AppWindows& windows, bool simulate,
                 const std::function<void()>& apparatusOpened = {});

    // The simulated System Controller's operator channel, for its front
    // panel (the simulator beside the program, or the one inside it on
    // virtual time); empty when no simulated controller runs.
    std::function<QString(const QString&)> ControllerOperator();
    SimulatedPortIo* SimulatedPort() const { return simulatedPort_; }

private:
    void ConnectPorts(bool simulate);
    void ConnectSerial(ProgramKind kind, bool simulate);
    QStringList StartControllerProcess(ProgramKind kind);
    void StartControllerInProcess(ProgramKind kind);
    QString SimulatorSetting(const QString& key);

    IniSettingsStore settings_;
    SteadyClock steadyClock_;
    VirtualClock virtualClock_;
    QtEventPump pump_;
    CurlHttpFetcher http_;
    CurlMailer mailer_;
    ParportReport printerPorts_;
    InstanceLock lock_;
    std::unique_ptr<PortIo> portIo_;
    SimulatedPortIo* simulatedPort_ = nullptr;
    bool virtualTime_;
    ScSimulatorProcess controllerSimulator_;
    std::unique_ptr<InProcessController> inProcessController_;
    std::unique_ptr<SerialLinkFactory> serial_;
};

#pragma once
// A test with the simulated System Controller on a real pseudo-terminal,
// reached through the program's own serial link as COM3. The person is
// scripted as usual; the clock is the real one, because the controller on
// the other side of the line lives in real time.

#include <QSerialPort>
#include <QtGlobal>
#include <cstdio>
#include <map>
#include <memory>

#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/controller/RabbitStuff.h"
#include "params/Parameters.h"
#include "platform/QtSerialLink.h"
#include "platform/SteadyClock.h"
#include "sim/sc/PtyServer.h"
#include "sim/sc/ScSimulatorProcess.h"
#include "support/ProgramFixture.h"

class ScPtyFixture : public ProgramFixture {
protected:
    static constexpr int kSimulatorCom = 3;

    void SetUp() override {
        previousHandler = qInstallMessageHandler(QuietAboutNotifiers);
        StartAs(ProgramKind::BivanePro);
        Svc().clock = &steady;
        ApTimer::Initialise();
        StartSimulator();
    }
    void TearDown() override {
        RabbitStuff::ClosePort();
        server.reset();
        process.reset();
        qInstallMessageHandler(previousHandler);
    }

    // Without an event loop the serial port cannot use socket notifiers and
    // says so on every open; the link polls instead, so the note is noise.
    static void QuietAboutNotifiers(QtMsgType type, const QMessageLogContext& context,
                                    const QString& text) {
        if (text.startsWith("QSocketNotifier: Can only be used with threads"))
            return;
        if (previousHandler)
            previousHandler(type, context, text);
        else
            fprintf(stderr, "%s\n", qPrintable(text));
    }
    static inline QtMessageHandler previousHandler = nullptr;

    // (Re)starts the simulated controller and maps COM3 to it, plus `extra`.
    void StartSimulator(ControllerConfig config = {}, std::map<int, QString> extra = {}) {
        RabbitStuff::ClosePort();
        server = std::make_unique<PtyServer>(config);
        QString error;
        ASSERT_TRUE(server->Open(&error)) << error.toStdString();
        server->Start();
        extra[kSimulatorCom] = server->SlavePath();
        ports = std::make_unique<QtSerialLinkFactory>(extra);
        Svc().serial = ports.get();
    }
    // Puts the bivane-sc-sim program, started with `arguments`, behind COM3
    // instead of the controller on a thread: the apparatus's switches are
    // then worked only from outside, through its operator channel.
    void StartSimulatorProcess(const QStringList& arguments) {
        RabbitStuff::ClosePort();
        server.reset();
        process = std::make_unique<ScSimulatorProcess>();
        QString error;
        ASSERT_TRUE(process->Start(ScSimulatorProcess::ExecutableBeside(KORVANE_BINARY_DIR),
                                   arguments, &error))
            << error.toStdString();
        ports = std::make_unique<QtSerialLinkFactory>(
            std::map<int, QString>{{kSimulatorCom, process->DevicePath()}});
        Svc().serial = ports.get();
    }
    // One line to the simulator process's operator; its answer.
    QString Operator(const QString& line) { return process->Control(line); }

    void Connect() { ASSERT_TRUE(RabbitStuff::OpenControllerPort(kSimulatorCom)); }
    void Faults(const FaultPlan& plan) { server->SetFaults(plan); }
    // Polls "?" until the controller's move has ended (or `seconds` passed).
    ControllerCodec::Status WaitForMoveEnd(double seconds = 10) {
        ApTimerRecord limit;
        ApTimer::Start(limit, float(seconds));
        ControllerCodec::Status status;
        do status = RabbitStuff::ReadStatus().value();
        while (status.state == ControllerCodec::State::Moving && !ApTimer::Expired(limit));
        return status;
    }
    template <class F>
    auto Sim(F f) {
        return server->WithModel(f);
    }

    SteadyClock steady;
    std::unique_ptr<PtyServer> server;
    std::unique_ptr<ScSimulatorProcess> process;
    std::unique_ptr<QtSerialLinkFactory> ports;
};

// The simulator on COM3 beside a COM1 that another program holds and a COM2
// whose device has gone: the ports a search has to tell apart.
class BusyAndMissingPortsFixture : public ScPtyFixture {
protected:
    void SetUp() override {
        ScPtyFixture::SetUp();
        ASSERT_TRUE(other.Open());
        StartSimulator({}, {{1, other.SlavePath()}, {2, "/dev/korvane-no-such-device"}});
        holder.setPortName(other.SlavePath());
        ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    }
    PtyServer other;
    QSerialPort holder;
};

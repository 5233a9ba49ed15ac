#pragma once
// The simulated System Controller of a tension tester on a real
// pseudo-terminal, opened as the program's COM3 and taken as found, for the
// window tests of the load-cell types. The clock must be the real one: the
// controller on the other side of the line lives in real time.

#include <QString>
#include <map>
#include <memory>

#include "hw/controller/RabbitStuff.h"
#include "platform/QtSerialLink.h"
#include "seams/Services.h"
#include "sim/sc/PtyServer.h"

struct TensileControllerLine {
    std::unique_ptr<PtyServer> server;
    std::unique_ptr<QtSerialLinkFactory> ports;
    RigConstants truth;

    // Empty when the line is open; otherwise what went wrong.
    QString Open() {
        ControllerConfig config = Config(RigMode::Tensile, 3);
        config.virtualStep = 0.3;
        truth = config.rig;
        server = std::make_unique<PtyServer>(config);
        QString error;
        if (!server->Open(&error))
            return error;
        server->Start();
        ports =
            std::make_unique<QtSerialLinkFactory>(std::map<int, QString>{{3, server->SlavePath()}});
        Svc().serial = ports.get();
        if (!RabbitStuff::OpenControllerPort(3))
            return QStringLiteral("COM3 did not open");
        RabbitGlobals.Found = true;
        return QString();
    }
    void Close() {
        RabbitStuff::ClosePort();
        server.reset();
    }
    void HangNewtons(double newtons) {
        server->WithModel([&](ControllerModel& m) {
            m.Rig().Hang(newtons);
            return 0;
        });
    }
};

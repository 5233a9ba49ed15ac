#pragma once
// A test with the simulated System Controller inside the program, on the
// program's virtual clock, reached through the program's serial link as
// COM1 and opened: hours of a controller's moves pass in milliseconds, the
// same way every time. The person is scripted as usual.

#include <memory>

#include "hw/ApTimer.h"
#include "hw/controller/RabbitStuff.h"
#include "seams/Services.h"
#include "sim/sc/InProcessController.h"
#include "support/ProgramFixture.h"

class ScVirtualFixture : public ProgramFixture {
protected:
    static constexpr int kControllerCom = 1;

    void SetUp() override { SetUpAs(ProgramKind::BivanePro, Config(RigMode::Bend)); }
    void TearDown() override {
        RabbitStuff::ClosePort();
        controller.reset();
    }
    // The program type and the controller's apparatus; the port is opened
    // and the controller taken as found.
    void SetUpAs(ProgramKind kind, const ControllerConfig& config) {
        StartAs(kind);
        ApTimer::Initialise();
        RabbitStuff::ClosePort();
        controller = std::make_unique<InProcessController>(clock, config, kControllerCom);
        Svc().serial = controller.get();
        ASSERT_TRUE(RabbitStuff::OpenControllerPort(kControllerCom));
        RabbitGlobals.Found = true;
    }
    template <class F>
    auto Sim(F f) {
        return controller->WithModel(f);
    }
    void Faults(const FaultPlan& plan) { controller->SetFaults(plan); }

    std::unique_ptr<InProcessController> controller;
};

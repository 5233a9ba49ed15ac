#pragma once
// The direct drive on a port the test provides (usually the simulated bend
// rig): the driver opened, LPT1 chosen, the drive connected and set up.
// False when the driver could not be opened.

#include <gtest/gtest.h>

#include <memory>

#include "seams/Services.h"
#include "hw/Drive.h"
#include "hw/direct/ParallelPort.h"
#include "seams/PortIo.h"
#include "hw/ApTimer.h"
#include "params/Parameters.h"
#include "sim/SimulatedPortIo.h"
#include "support/ProgramFixture.h"

[[nodiscard]] inline bool ConnectDirectDrive(PortIo& port) {
    Svc().portIo = &port;
    if (!ParallelPort::OpenPortDriver())
        return false;
    ParallelPort::DiscoverPrinterPorts();
    ParallelPort::UsePort(1);
    ConnectDrive();
    TheDrive().InitMotorIO(true, false);
    return true;
}

// A program on the simulated bend rig through the direct drive, stepping
// fast and silently: what the move tests start from.
class RigDriveFixture : public ProgramFixture {
protected:
    void StartRig(const BendRigConfig& config = BendRigConfig{}) {
        ApTimer::Initialise();
        Param.MaxStepRate = 6000;
        Param.Noisy = false;
        port = std::make_unique<SimulatedPortIo>(clock, config);
        ASSERT_TRUE(ConnectDirectDrive(*port));
    }
    std::unique_ptr<SimulatedPortIo> port;
};

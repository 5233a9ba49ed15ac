#pragma once
// The direct drive on a port the test provides (usually the simulated bend
// rig): the driver opened, LPT1 chosen, the drive connected and set up.
// False when the driver could not be opened.

#include "seams/Services.h"
#include "hw/Drive.h"
#include "hw/direct/ParallelPort.h"
#include "seams/PortIo.h"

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

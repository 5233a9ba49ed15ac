#pragma once
// The direct drive on a port the test provides (usually the simulated bend
// rig): the driver opened, LPT1 chosen, the drive connected and set up.

#include <gtest/gtest.h>

#include "core/Services.h"
#include "hw/Drive.h"
#include "hw/ParallelPort.h"
#include "hw/PortIo.h"

inline void ConnectDirectDrive(PortIo& port) {
    Svc().portIo = &port;
    ASSERT_TRUE(ParallelPort::OpenPortDriver());
    ParallelPort::DiscoverPrinterPorts();
    ParallelPort::UsePort(1);
    ConnectDrive();
    TheDrive().InitMotorIO(true, false);
}

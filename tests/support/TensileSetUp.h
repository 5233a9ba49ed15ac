#pragma once
// The set-up the tensile tests share once the simulated controller is
// connected: the drive counting from 0 where the carriage stands, and the
// load cell calibrated as the simulated cell truly is, so loads come out in
// true newtons.

#include <QString>

#include "hw/Drive.h"
#include "hw/Motor.h"
#include "loadcell/LoadAdc.h"
#include "params/Parameters.h"
#include "sim/sc/ScRig.h"

// False when a step of it failed.
inline bool DriveCountingFromZero() {
    ConnectDrive();
    TheDrive().InitMotorIO(false, true);
    Motor.MotorPosition = 0;
    return TheDrive().SetPosition(0);
}

// Channel 0 calibrated from the simulated cell's own line, read with
// `samples` converter samples a reading.
inline bool CalibrateFromTruth(const LoadCellTruth& cell, int samples) {
    Param.ADchannel = 0;
    if (!loadADC::TextToCalibration(
            QString("\"sim\",0,%1,0.1,%2,0.5,1,1,1,0").arg(cell.slope).arg(cell.offset),
            LoadCell.Records[0]))
        return false;
    loadADC::ConfigureLoadSampling(0, samples);
    return true;
}

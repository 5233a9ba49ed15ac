#pragma once
// The load cell on the System Controller: the converter channels it samples
// and the force-versus-position record it keeps during a pull.

#include "hw/LoadCellPort.h"

class ControllerLoadCell : public LoadCellPort {
public:
    bool Found() const override;
    bool Busy() const override;
    void SetupAcquisition(int channel, int samples, int third, int threshold) override;
    std::optional<ControllerCodec::LoadStatus> ReadLoadStatus() override;
    std::optional<ControllerCodec::FullStatus> ReadFullStatus() override;
    std::optional<ControllerCodec::FullStatus> ReadAveragedStatus() override;
    std::optional<ControllerCodec::RecordCount> ReadRecordCount() override;
    void SendSpeedFactor(double factor) override;
    int UploadForcePosition(int count, double samplesPerReading,
                            const std::function<double(double)>& toNewtons,
                            UploadProgress* progress) override;
    UploadedForcePosition LastForcePosition() const override;
};

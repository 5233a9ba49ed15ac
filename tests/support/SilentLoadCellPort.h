#pragma once
// A load cell that answers nothing and does nothing: stand-ins that watch
// one call derive from it and override that call.

#include "hw/LoadCellPort.h"
#include "seams/ControllerCodec.h"

class SilentLoadCellPort : public LoadCellPort {
public:
    bool Found() const override { return true; }
    bool Busy() const override { return false; }
    void SetupAcquisition(int, int, int, int) override {}
    std::optional<ControllerCodec::LoadStatus> ReadLoadStatus() override { return std::nullopt; }
    std::optional<ControllerCodec::FullStatus> ReadFullStatus() override { return std::nullopt; }
    std::optional<ControllerCodec::FullStatus> ReadAveragedStatus() override {
        return std::nullopt;
    }
    std::optional<ControllerCodec::RecordCount> ReadRecordCount() override { return std::nullopt; }
    int UploadForcePosition(int, double, const std::function<double(double)>&,
                            UploadProgress*) override {
        return 0;
    }
    void SendSpeedFactor(double) override {}
};

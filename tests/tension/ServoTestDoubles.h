#pragma once
// A load cell that records the speed factors the servo sends, and a servo
// information box that records what it was told to show.

#include <QByteArray>
#include <string>
#include <vector>

#include "hw/LoadCellPort.h"
#include "seams/ControllerCodec.h"
#include "tension/ServoInfoView.h"

class RecordingSpeedPort : public LoadCellPort {
public:
    bool Found() const override { return true; }
    bool Busy() const override { return false; }
    void SetupAcquisition(int, int, int, int) override {}
    std::optional<ControllerCodec::LoadStatus> ReadLoadStatus() override { return std::nullopt; }
    std::optional<ControllerCodec::FullStatus> ReadAveragedStatus() override {
        return std::nullopt;
    }
    std::optional<ControllerCodec::RecordCount> ReadRecordCount() override { return std::nullopt; }
    int UploadForcePosition(int, double, const std::function<double(double)>&,
                            UploadProgress*) override {
        return 0;
    }
    void SendSpeedFactor(double factor) override {
        factors.push_back(factor);
        commands.push_back(ControllerCodec::SpeedFactorCommand(factor));
    }
    std::vector<double> factors;
    std::vector<QByteArray> commands;
};

class RecordingServoInfo : public ServoInfoView {
public:
    void ShowServoInfo(std::string_view text) override { shown.emplace_back(text); }
    std::vector<std::string> shown;
};

#pragma once
// A load cell that records the speed factors the servo sends, and a servo
// information box that records what it was told to show.

#include <QByteArray>
#include <string>
#include <vector>

#include "seams/ControllerCodec.h"
#include "support/SilentLoadCellPort.h"
#include "tension/ServoInfoView.h"

class RecordingSpeedPort : public SilentLoadCellPort {
public:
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

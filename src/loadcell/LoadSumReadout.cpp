/*
 * Gives a service engineer the converter's raw load sums: StartLoadSumReadout sends the
 * acquisition set-up on the active channel with 64 samples per reading and must run first, then
 * each NextLoadSumLine call turns one load status into a text line.
 */
#include "loadcell/LoadSumReadout.h"

#include "hw/ApTimer.h"
#include "hw/LoadCellPort.h"
#include "loadcell/LoadAdc.h"

namespace {

// The averaging of the load-cell moves' acquisition set-up.
constexpr int kReadoutSamples = 64;

}  // namespace

QString LoadSumLine(const ControllerCodec::LoadStatus& status) {
    return "loadsum " + QString::number(status.loadSum) + "  max " +
           QString::number(status.maxLoadSum) + "\r\n";
}

void StartLoadSumReadout() {
    loadADC::ConfigureLoadSampling(-1, kReadoutSamples);
    ApTimer::WaitMs(10);
}

std::optional<QString> NextLoadSumLine() {
    ApTimer::WaitMs(2);
    LoadCellPort* port = TheLoadCellPort();
    if (!port)
        return std::nullopt;
    const std::optional<ControllerCodec::LoadStatus> status = port->ReadLoadStatus();
    if (!status)
        return std::nullopt;
    return LoadSumLine(*status);
}

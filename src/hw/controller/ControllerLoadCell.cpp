/*
 * Implements the load-cell port for the System Controller by forwarding each call to the matching
 * RabbitStuff function. Nothing is kept here: results depend only on the shared controller link
 * and RabbitGlobals, which the drive uses too.
 */
#include "hw/controller/ControllerLoadCell.h"

#include "hw/controller/RabbitStuff.h"

// Checks only the found flag, not whether a port is open, so it can be true while the drive's own
// check is false.
bool ControllerLoadCell::Found() const {
    return RabbitGlobals.Found;
}

bool ControllerLoadCell::Busy() const {
    return RabbitStuff::CommandInProgress();
}

void ControllerLoadCell::SetupAcquisition(int channel, int samples, int third, int threshold) {
    RabbitStuff::SetupLoadAcquisition(channel, samples, third, threshold);
}

std::optional<ControllerCodec::LoadStatus> ControllerLoadCell::ReadLoadStatus() {
    return RabbitStuff::ReadLoadStatus();
}

std::optional<ControllerCodec::FullStatus> ControllerLoadCell::ReadFullStatus() {
    return RabbitStuff::ReadFullStatus();
}

std::optional<ControllerCodec::FullStatus> ControllerLoadCell::ReadAveragedStatus() {
    return RabbitStuff::ReadAveragedStatus();
}

std::optional<ControllerCodec::RecordCount> ControllerLoadCell::ReadRecordCount() {
    return RabbitStuff::ReadRecordCount();
}

void ControllerLoadCell::SendSpeedFactor(double factor) {
    RabbitStuff::SendSpeedFactor(factor);
}

// The count and scaling pass through unchanged; the upload fills RabbitGlobals, which
// LastForcePosition reads.
int ControllerLoadCell::UploadForcePosition(int count, double samplesPerReading,
                                            const std::function<double(double)>& toNewtons,
                                            UploadProgress* progress) {
    return RabbitStuff::UploadForcePosition(count, samplesPerReading, toNewtons, progress);
}

// Copies position, load and text from the globals in the field order of UploadedForcePosition.
UploadedForcePosition ControllerLoadCell::LastForcePosition() const {
    return {RabbitGlobals.ForcePosition, RabbitGlobals.ForceLoad, RabbitGlobals.ForcePositionText};
}

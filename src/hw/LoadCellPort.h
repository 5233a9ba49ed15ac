#pragma once
// The load cell of the tensile testers, as the drive that carries it offers
// it: the System Controller samples the converter channels and records
// force against position during a pull. The direct drive has none.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "seams/ControllerCodec.h"

// The force-versus-position record of the last upload, 1 record per entry.
struct UploadedForcePosition {
    std::vector<float> positionMm;
    std::vector<float> forceN;
    QString text;  // a header line, then "position TAB load" per record, CR LF
};

// Told how an upload goes, for a progress window: Begin with the total,
// Advance as bytes come, End once the upload is over (whether or not it
// succeeded).
class UploadProgress {
public:
    virtual ~UploadProgress() = default;
    virtual void Begin(int total) = 0;
    virtual void Advance(int done) = 0;
    virtual void End() = 0;
};

class LoadCellPort {
public:
    virtual ~LoadCellPort() = default;

    // The controller was found when the program connected to the apparatus.
    virtual bool Found() const = 0;
    // An exchange is under way; a timer's reading leaves the port alone.
    virtual bool Busy() const = 0;
    // The acquisition set-up: the converter channel, the samples summed per
    // reading, the third field and the load threshold.
    virtual void SetupAcquisition(int channel, int samples, int third, int threshold) = 0;
    // Every read is empty when no reading came.
    virtual std::optional<ControllerCodec::LoadStatus> ReadLoadStatus() = 0;
    virtual std::optional<ControllerCodec::FullStatus> ReadFullStatus() = 0;
    virtual std::optional<ControllerCodec::FullStatus> ReadAveragedStatus() = 0;
    virtual std::optional<ControllerCodec::RecordCount> ReadRecordCount() = 0;
    // Tells the running move to go at `factor` times the rate it was started
    // at (the servo's correction).
    virtual void SendSpeedFactor(double factor) = 0;
    // The force-versus-position record of `count` records (the count read
    // before): each load sum ÷ `samplesPerReading` goes through `toNewtons`.
    // Returns how many records were taken, 0 when none came.
    virtual int UploadForcePosition(int count, double samplesPerReading,
                                    const std::function<double(double)>& toNewtons,
                                    UploadProgress* progress) = 0;
    // What the last upload took; empty when none did.
    virtual UploadedForcePosition LastForcePosition() const { return {}; }
};

// The load cell of the drive chosen at connection; none for the direct drive.
LoadCellPort* TheLoadCellPort();

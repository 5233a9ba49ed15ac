/*
 * Uploads the force-versus-position record through the load-cell port. The count the controller
 * reports sets how many records are asked for, and each raw signal is turned into newtons by the
 * active channel's calibration as it arrives. UploadWindow passes the port's progress to the
 * dialog service's progress window.
 */
#include "loadcell/ForcePositionUpload.h"

#include "hw/Drive.h"
#include "hw/LoadCellPort.h"
#include "loadcell/LoadAdc.h"
#include "params/Parameters.h"
#include "seams/Services.h"

namespace loadADC {

namespace {

// The progress window while the record comes.
class UploadWindow : public UploadProgress {
public:
    void Begin(int total) override { Svc().dialogs->ShowProgress(QString(), kText, 0, total); }
    void Advance(int done) override { Svc().dialogs->UpdateProgress(done, kText); }
    void End() override { Svc().dialogs->ProgressDone(); }

private:
    const QString kText =
        QStringLiteral("Uploading Force vs. Position Data\rfrom the System Controller");
};

}  // namespace

int UploadForcePosition() {
    // Drops the reported count and keeps only the count taken.
    return UploadForcePositionCounts().taken;
}

ForcePositionUploadCounts UploadForcePositionCounts() {
    LoadCellPort* port = TheLoadCellPort();
    if (!port)
        return {};  // nothing to count without a load cell
    const std::optional<ControllerCodec::RecordCount> reported = port->ReadRecordCount();
    // When no count came, the upload still runs with the count held by a default RecordCount;
    // `counted` tells the caller this happened.
    const int count = reported.value_or(ControllerCodec::RecordCount{}).loads;
    if (Param.DebugMode)
        MsgBox(QString::number(count) + " loads recorded", Mb::OkOnly, QString());
    const int channel = ActiveChannel();
    UploadWindow window;
    // The channel is captured by value, so every record uses the channel that was active at the
    // start.
    const int taken = port->UploadForcePosition(
        count, LoadCell.SamplesPerReading,
        [channel](double signal) { return Signal2Load(float(signal), channel); }, &window);
    return {reported.has_value(), count, taken};
}

}  // namespace loadADC

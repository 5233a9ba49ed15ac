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
    LoadCellPort* port = TheLoadCellPort();
    if (!port)
        return 0;
    const int count = port->ReadRecordCount().value_or(ControllerCodec::RecordCount{}).loads;
    if (Param.DebugMode)
        MsgBox(QString::number(count) + " loads recorded", Mb::OkOnly, QString());
    const int channel = ActiveChannel();
    UploadWindow window;
    return port->UploadForcePosition(
        count, LoadCell.SamplesPerReading,
        [channel](double signal) { return Signal2Load(float(signal), channel); }, &window);
}

}  // namespace loadADC

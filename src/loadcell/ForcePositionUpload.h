#pragma once
// The force-versus-position record of a strip or pullout pull, uploaded from
// the System Controller with its progress window, the loads in newtons by
// the active channel's calibration.

namespace loadADC {

// Reads the record count ("n loads recorded" in debug mode), then uploads
// that many records into the controller's force and position tables.
// Returns the count taken, 0 when there was nothing or no load cell.
int UploadForcePosition();

// The same, with the count the controller reported beside the count taken:
// records kept but none taken means the upload failed, as does a count the
// controller did not give.
struct ForcePositionUploadCounts {
    bool counted = false;  // the controller answered for its record count
    int recorded = 0;
    int taken = 0;
};
ForcePositionUploadCounts UploadForcePositionCounts();

}  // namespace loadADC

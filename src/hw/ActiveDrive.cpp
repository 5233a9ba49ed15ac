// Which drive the program uses: chosen once, by the program type, when the
// program connects to the apparatus.

#include "program/ProgramGlobals.h"
#include "hw/controller/ControllerDrive.h"
#include "hw/direct/DirectDrive.h"
#include "hw/LoadCellPort.h"
#include "hw/Motor.h"

void ConnectDrive() {
    if (Prog.Rabbit)
        Motor.ActiveDrive = std::make_shared<ControllerDrive>();
    else
        Motor.ActiveDrive = std::make_shared<DirectDrive>();
}

Drive& TheDrive() {
    if (!Motor.ActiveDrive)
        ConnectDrive();
    return *Motor.ActiveDrive;
}

void TakePositionFromDrive() {
    if (const std::optional<int32_t> position = TheDrive().ReadPosition())
        Motor.MotorPosition = *position;
}

LoadCellPort* TheLoadCellPort() {
    return TheDrive().LoadCell();
}

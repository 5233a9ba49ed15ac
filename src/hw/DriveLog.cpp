/*
 * Defines the drive's logging categories, each showing warnings and above unless rules enable
 * more.
 */
#include "hw/DriveLog.h"

Q_LOGGING_CATEGORY(lcControllerWire, "korvane.controller.wire", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDirectDrive, "korvane.drive.direct", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDirectSteps, "korvane.drive.steps", QtWarningMsg)

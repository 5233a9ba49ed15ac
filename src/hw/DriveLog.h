#pragma once
// Logging categories for tracing the apparatus in the field. All are off by
// default; switch them on with QT_LOGGING_RULES, for example
//   QT_LOGGING_RULES="korvane.controller.wire.debug=true"
// Nothing secret passes through them.

#include <QLoggingCategory>

// Every command sent to the System Controller and every reply.
Q_DECLARE_LOGGING_CATEGORY(lcControllerWire)
// The direct drive's moves, stops and breaks.
Q_DECLARE_LOGGING_CATEGORY(lcDirectDrive)
// Every step of the direct drive (many thousands a second).
Q_DECLARE_LOGGING_CATEGORY(lcDirectSteps)

#pragma once
// A command clicked while a timer's exchange with the System Controller is
// under way (the exchange lets window events through while it waits for its
// reply) would find the line taken and fail for no reason the person can
// see. It runs instead once that exchange has ended.

#include <QTimer>

#include "hw/LoadCellPort.h"

// True when `command` was put off; the caller returns and it runs later.
template <class Window, class Command>
bool PutOffWhileControllerBusy(Window* window, Command command) {
    const LoadCellPort* port = TheLoadCellPort();
    if (!port || !port->Busy())
        return false;
    QTimer::singleShot(20, window, command);
    return true;
}

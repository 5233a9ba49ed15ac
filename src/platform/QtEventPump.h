#pragma once
// Lets the Qt event loop run whatever is pending.

#include <QCoreApplication>

#include "seams/EventPump.h"

class QtEventPump : public EventPump {
public:
    void ProcessEvents() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }
};

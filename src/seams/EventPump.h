#pragma once
// "Let pending window events run": called by every wait and motion loop on
// each pass so the windows stay alive and a Stop button can be pressed.

class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void ProcessEvents() = 0;
};

#pragma once
// The main window's repeat of the break sound (its sound timer): started when
// a run ends with something for the person to see, stopped when they answer.

class AlertRepeat {
public:
    virtual ~AlertRepeat() = default;
    virtual void Start(int intervalMs) = 0;
    virtual void Stop() = 0;
};

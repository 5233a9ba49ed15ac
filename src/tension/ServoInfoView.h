#pragma once
// Where the servo shows its gain line and step log: the main window's servo
// information box, which keeps its cursor at the end of the text.

#include <string_view>

class ServoInfoView {
public:
    virtual ~ServoInfoView() = default;
    // The whole text of the box (Latin-1); empty clears it.
    virtual void ShowServoInfo(std::string_view text) = 0;
};

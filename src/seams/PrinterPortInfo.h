#pragma once
// What the system knows of its printer ports, as text for the person (the
// About window's system information).

#include <QString>

class PrinterPortInfo {
public:
    virtual ~PrinterPortInfo() = default;
    // Empty when the system shows no printer port at all.
    virtual QString Describe() const = 0;
};

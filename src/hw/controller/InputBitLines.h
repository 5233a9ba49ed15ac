#pragma once
// The System Controller's input byte as the debug window shows it: the byte
// in decimal, and one line per bit with the name of the input on it.

#include <QString>
#include <QStringList>
#include <cstdint>

// "Rabbit input byte : " and the byte in decimal.
QString InputByteCaption(uint8_t byte);
// Bit 0 to bit 7: "1" (input active) or "0", then the bit's name.
QStringList InputBitLines(uint8_t byte);

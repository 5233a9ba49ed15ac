/*
 * Turns the controller's input byte into debug-window text: a caption with the byte in decimal,
 * and eight lines, bit 0 first, each the bit's value then its input name.
 */
#include "hw/controller/InputBitLines.h"

#include <array>

namespace {

constexpr std::array<const char*, 8> kBitNames = {
    " bit 0 LpI / Jog+", " bit 1 Key",         " bit 2 Jog-",  " bit 3 Disable / Use Fan",
    " bit 4 Close Limit", " bit 5 Open Limit", " bit 6 Break", " bit 7 Contact"};

}  // namespace

QString InputByteCaption(uint8_t byte) {
    return "Rabbit input byte : " + QString::number(byte);
}

QStringList InputBitLines(uint8_t byte) {
    QStringList lines;
    for (int bit = 0; bit < 8; ++bit)
        lines += QString((byte >> bit) & 1 ? "1" : "0") + kBitNames[size_t(bit)];
    return lines;
}

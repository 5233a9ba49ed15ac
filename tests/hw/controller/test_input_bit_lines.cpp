// The controller's input byte as the debug window lists it: each bit's state
// before its name, bit 0 first.

#include <gtest/gtest.h>

#include "hw/controller/InputBitLines.h"

namespace {

TEST(InputBitLines, EachBitStandsOnItsOwnLineUnderItsName) {
    const QStringList names = {" bit 0 LpI / Jog+",  " bit 1 Key",        " bit 2 Jog-",
                               " bit 3 Disable / Use Fan", " bit 4 Close Limit",
                               " bit 5 Open Limit", " bit 6 Break",      " bit 7 Contact"};
    for (const int byte : {0x00, 0xFF, 0x10, 0x81, 0x5A}) {
        SCOPED_TRACE(byte);
        const QStringList lines = InputBitLines(uint8_t(byte));
        ASSERT_EQ(lines.size(), 8);
        for (int bit = 0; bit < 8; ++bit)
            EXPECT_EQ(lines[bit], ((byte >> bit) & 1 ? "1" : "0") + names[bit]);
    }
    EXPECT_EQ(InputBitLines(0x10)[4], "1 bit 4 Close Limit");
    EXPECT_EQ(InputByteCaption(0), "Rabbit input byte : 0");
    EXPECT_EQ(InputByteCaption(200), "Rabbit input byte : 200");
}

}  // namespace

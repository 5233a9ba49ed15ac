// The System Controller's field encodings, command texts and reply layouts,
// without a port.

#include <gtest/gtest.h>

#include "seams/ControllerCodec.h"
#include "support/QtPrinters.h"

using namespace ControllerCodec;

// Four-digit and eight-digit fields are read as signed 16-bit and 32-bit values, so "8000" gives
// -32768 and "FFFFFFFF" gives -1. Two-digit and five-digit fields stay positive, for example "FF"
// gives 255. Letters may be upper or lower case. Reading stops at the first character that is not
// a hex digit, so "1G2" gives 1, and empty text gives 0.
TEST(ControllerCodec, HexFieldsReadSignedByWidth) {
    struct Case {
        const char* field;
        int32_t value;
    } cases[] = {
        {"8000", -32768},   {"FFFF", -1},         {"ffff", -1},
        {"7FFF", 32767},    {"FF", 255},          {"0B", 11},
        {"F", 15},          {"FFFFFFFF", -1},     {"80000000", INT32_MIN},
        {"FFFFF", 0xFFFFF}, {"000186A0", 100000}, {"FFFE7960", -100000},
        {"0G", 0},          {"1G2", 1},           {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(HexField(c.field), c.value) << c.field;
}

TEST(ControllerCodec, SendsFixedWidthUpperCaseHexAndSingleBits) {
    // Hex writes a fixed number of upper-case digits and keeps only the low ones. For example, -1
    // cast to uint32_t fills all eight digits with F.
    EXPECT_EQ(Hex(uint32_t(-1), 8), "FFFFFFFF");
    EXPECT_EQ(Hex(10, 2), "0A");
    EXPECT_EQ(Hex(0x1FF, 2), "FF");  // only the low digits fit
    // RealHex writes the bit pattern of an IEEE single-precision float as eight hex digits.
    EXPECT_EQ(RealHex(1.0), "3F800000");
    EXPECT_EQ(RealHex(0.1), "3DCCCCCD");  // the double is rounded to single first
    EXPECT_EQ(RealFromBits(0x447A0000), 1000.0f);
}

TEST(ControllerCodec, CommandTexts) {
    // Traced: "M", then -2000 as eight digits (FFFFF830), then 1000 as float bits (447A0000), then
    // 0x04 and 3 as two digits each.
    EXPECT_EQ(MoveCommand(-2000, 1000, 0x04, 3), "MFFFFF830447A00000403");
    // 123456 is 0x1E240, zero-padded to eight digits.
    EXPECT_EQ(SetPositionCommand(123456), "s0001E240");
    EXPECT_EQ(WriteOutputCommand(6), "W0606");
    EXPECT_EQ(WriteLoaderCommand(12), "w0C");
    EXPECT_EQ(LoadSetupCommand(0, 64, -1, 0x0FFA), "l00040FFFF0FFA");
    EXPECT_EQ(RateProbeCommand(1000), "p447A0000");
    // The servo's speed factors: 1, 2 and the clamp at 3 (bits of 1/3).
    EXPECT_EQ(SpeedFactorCommand(1), "v3F800000");
    // SpeedFactorCommand sends the float bits of one divided by the factor: 1 gives 1.0 and 2
    // gives 0.5.
    EXPECT_EQ(SpeedFactorCommand(2), "v3F000000");
    EXPECT_EQ(SpeedFactorCommand(3), "v3EAAAAAB");
    // Traced: "m", then 100 as eight hex digits, then seven floats (the 1 and then the six list
    // entries 1, 2, 0, 0, 0, 0), then 4 and 1 as two digits each.
    EXPECT_EQ(ProfileMoveCommand(100, 1, {1, 2, 0, 0, 0, 0}, 4, 1),
              "m00000064"
              "3F800000"
              "3F800000"
              "40000000"
              "00000000"
              "00000000"
              "00000000"
              "00000000"
              "0401");
}

TEST(ControllerCodec, SwitchDigitsFollowTheirOptions) {
    // Noisy on gives "0"; reverse sense, the maximum-rate flag and a bend tester give "1".
    EXPECT_EQ(SwitchesCommand(true, false, false, false), "S0000");
    EXPECT_EQ(SwitchesCommand(false, true, true, true), "S1111");
    // Traced: the first digit is 0 because noisy is on, the second is 0 because that flag is off,
    // and the last two are 1.
    EXPECT_EQ(SwitchesCommand(true, false, true, true), "S0011");
}

// Versions are compared as strings, not as numbers, so "1.1" passes while "1.01" is too old. An
// empty version counts as too old.
TEST(ControllerCodec, FirmwareComparesAsText) {
    EXPECT_FALSE(FirmwareTooOld("1.1"));
    EXPECT_FALSE(FirmwareTooOld("1.02"));
    EXPECT_FALSE(FirmwareTooOld("2.0"));
    EXPECT_TRUE(FirmwareTooOld("1.01"));
    EXPECT_TRUE(FirmwareTooOld("1.0"));
    EXPECT_TRUE(FirmwareTooOld(""));
}

// A reply is complete only if it contains the word "version" and its number ends with CR. An LF
// after that CR is still accepted.
TEST(ControllerCodec, VersionReplyEndsWithCrAndNamesTheVersion) {
    EXPECT_TRUE(VersionReplyComplete("V\r\nSystem Controller version 1.1\r"));
    EXPECT_FALSE(VersionReplyComplete("V\r\nSystem Controller version 1.1"));
    EXPECT_FALSE(VersionReplyComplete("V\r\nSystem Controller 1.1\r"));
    EXPECT_TRUE(VersionReplyComplete("V\r\nSystem Controller version 1.1\r\n"));
    EXPECT_FALSE(VersionReplyComplete("V\r\nSystem Controller version 1."));  // cut off
    // The result is the last blank-separated word, trimmed. A reply with only one word gives empty
    // text.
    EXPECT_EQ(VersionFromReply("V\r\nSystem Controller version  1.1 \r\n"), "1.1");
    EXPECT_EQ(VersionFromReply("no version number"), "number");
    EXPECT_EQ(VersionFromReply("nothing"), "");
}

TEST(ControllerCodec, ReplyLayouts) {
    // Traced: the layout is a two-digit state, an eight-digit position and a two-digit break
    // count. 0B is 11 and FFFFFED2 is -302. Encoding the decoded value gives the same text back.
    const Status s = DecodeStatus("0BFFFFFED203");
    EXPECT_EQ(s.state, 11);
    EXPECT_EQ(s.position, -302);
    EXPECT_EQ(s.breaks, 3);
    EXPECT_EQ(EncodeStatus(s), "0BFFFFFED203");

    // The load status fields are 2, 8, 6, 6 and 8 digits wide. 000258 is 600 and 000FA0 is 4000.
    const LoadStatus l = DecodeLoadStatus(
        "03"
        "00001000"
        "000258"
        "000FA0"
        "00000D5E");
    EXPECT_EQ(l.state, 3);
    EXPECT_EQ(l.position, 0x1000);
    EXPECT_EQ(l.loadSum, 600);
    EXPECT_EQ(l.maxLoadSum, 4000);
    EXPECT_EQ(l.clockMs, 0xD5E);
    EXPECT_EQ(EncodeLoadStatus(l).size(), kLoadStatusLength);

    FullStatus f;
    f.loadSum = 0x123456;
    f.stepRate = 250;
    f.samples = 64;
    f.clockMs = 90000;
    f.position = -5;
    f.peakClockMs = 89000;
    f.peakPosition = -7;
    // A full status survives encoding and decoding. The encoded text must have exactly
    // kFullStatusLength characters for DecodeFullStatus to read it back.
    const QByteArray text = EncodeFullStatus(f);
    ASSERT_EQ(text.size(), kFullStatusLength);
    const FullStatus back = DecodeFullStatus(text);
    EXPECT_EQ(back.loadSum, f.loadSum);
    EXPECT_EQ(back.stepRate, 250.0f);
    EXPECT_EQ(back.samples, 64);
    EXPECT_EQ(back.clockMs, 90000);
    EXPECT_EQ(back.position, -5);
    EXPECT_EQ(back.peakClockMs, 89000);
    EXPECT_EQ(back.peakPosition, -7);
}

TEST(ControllerCodec, BreaksAndBinaryRecords) {
    // Each break is an eight-digit position followed by an eight-digit time. 0000012C is 300 ms
    // position and 000003E8 is 1000, and FFFFFFFF is signed, giving -1.
    const auto breaks = DecodeBreaks("0000012C000003E8FFFFFFFF00000001", 2);
    ASSERT_EQ(breaks.size(), 2u);
    EXPECT_EQ(breaks[0].position, 300);
    EXPECT_EQ(breaks[0].timeMs, 1000);
    EXPECT_EQ(breaks[1].position, -1);

    // Binary fields are unsigned and big-endian.
    const QByteArray bytes(
        "\x01\x02\x03\xFF\xFE"
        "\x00\x00\x10\x00\x64",
        10);
    // Each record is 5 bytes: a 3-byte load sum and then a 2-byte increment. In the second record,
    // 00 00 10 gives 16 and 00 64 gives 100.
    const auto records = DecodeForceRecords(bytes, 2);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].loadSum, 0x010203u);
    EXPECT_EQ(records[0].increment, 0xFFFEu);
    EXPECT_EQ(records[1].loadSum, 16u);
    EXPECT_EQ(records[1].increment, 100u);
    EXPECT_EQ(EncodeForceRecord(records[0]), bytes.left(5));
}

TEST(ControllerCodec, BlanksDoNotCountAsData) {
    // Spaces, CR and LF are removed, and every other character, including "?", is kept.
    EXPECT_EQ(StripBlanks("?0B 0000\r\n0010 00"), "?0B0000001000");
    EXPECT_EQ(DataCount("x?0B 00\r\n", 2), 4);
}

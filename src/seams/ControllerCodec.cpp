/*
 * Builds the text commands sent to the controller and decodes and encodes its replies, all as
 * fixed-width uppercase hex fields laid end to end. A command is one letter followed by fields
 * whose widths these functions fix; reals travel as the eight hex digits of a 32-bit float's bits.
 * Replies are read in order by a FieldReader whose cursor moves by the width asked for even past
 * the end of the data, so a short reply yields zero fields instead of shifting later ones. Each
 * Encode function writes the layout its Decode function reads, so a change to one needs the same
 * change to the other.
 */
#include "seams/ControllerCodec.h"

#include <cstring>

namespace ControllerCodec {

// Fills from the right, four bits per digit, writing at most eight digits: wider fields keep '0'
// on the left, narrower ones drop the high bits. Example: Hex(0x1A3, 2) gives "A3"; Hex(5, 10)
// gives "0000000005".
QByteArray Hex(uint32_t value, int width) {
    static const char digits[] = "0123456789ABCDEF";
    QByteArray text(width, '0');
    for (int i = width - 1; i >= 0 && i >= width - 8; --i) {
        text[i] = digits[value & 0xF];
        value >>= 4;
    }
    return text;
}

QByteArray RealHex(double value) {
    // Narrows to single precision first; example: 1.0 has the bits 0x3F800000 and is sent as
    // "3F800000".
    const float single = float(value);
    uint32_t bits = 0;
    std::memcpy(&bits, &single, sizeof bits);
    return Hex(bits, 8);
}

float RealFromBits(uint32_t bits) {
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Returns -1 when every character is a hex digit, and for empty text.
int FirstNonHex(QByteArrayView text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!IsHexDigit(text[i]))
            return int(i);
    return -1;
}

int32_t HexField(QByteArrayView field) {
    return HexField(field, int(field.size()));
}

// Reads at most eight leading hex digits, stopping at the first other character. A width of four
// or less reads as a signed 16-bit value: "FFFF" gives -1 there, while at width 8 "FFFF" gives
// 65535 and "FFFFFFFF" gives -1.
int32_t HexField(QByteArrayView field, int width) {
    uint32_t value = 0;
    for (qsizetype i = 0; i < field.size() && i < 8 && IsHexDigit(field[i]); ++i) {
        const char c = field[i];
        const uint32_t digit = c <= '9' ? uint32_t(c - '0') : uint32_t((c | 0x20) - 'a' + 10);
        value = (value << 4) | digit;
    }
    if (width <= 4)
        return int16_t(uint16_t(value));
    return int32_t(value);
}

// Big-endian: each byte shifts the value left by eight, so beyond four bytes the earliest ones are
// lost.
uint32_t BytesField(QByteArrayView field) {
    uint32_t value = 0;
    for (const char c : field) value = (value << 8) | uint8_t(c);
    return value;
}

// The cursor moves by the full count even when fewer characters remain, and the slice is clamped
// to the data, so it may be short or empty.
QByteArrayView FieldReader::Take(int count) {
    const int start = std::min<int>(cursor_, int(data_.size()));
    const int length = std::min<int>(count, int(data_.size()) - start);
    cursor_ += count;
    return QByteArrayView(data_).sliced(start, length);
}

int32_t FieldReader::Hex(int width) {
    // The width asked for, not the characters present, decides the sign rule.
    return HexField(Take(width), width);
}

uint32_t FieldReader::Bytes(int count) {
    return BytesField(Take(count));
}

float FieldReader::Real() {
    return RealFromBits(uint32_t(Hex(8)));
}

bool IsBlank(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

QByteArray StripBlanks(QByteArrayView text) {
    QByteArray out;
    out.reserve(text.size());
    for (const char c : text)
        if (!IsBlank(c))
            out += c;
    return out;
}

int DataCount(QByteArrayView text, int from) {
    int count = 0;
    for (qsizetype i = from; i < text.size(); ++i)
        if (!IsBlank(text[i]))
            ++count;
    return count;
}

bool VersionReplyComplete(QByteArrayView text) {
    // The CR that ends the version line; a line feed after it changes nothing.
    const qsizetype at = text.indexOf(QByteArrayView("version"));
    // Example: "version 2.10\r" is complete; the same text without its CR is not yet.
    return at >= 0 && text.indexOf('\r', at) >= 0;
}

QString VersionFromReply(QByteArrayView text) {
    const qsizetype at = text.indexOf(QByteArrayView("version"));
    if (at < 0)
        return QString();
    QByteArrayView rest = text.sliced(at + 7);
    const qsizetype end = rest.indexOf('\r');
    if (end >= 0)
        rest = rest.first(end);
    while (!rest.isEmpty() && IsBlank(rest.front())) rest = rest.sliced(1);
    while (!rest.isEmpty() && IsBlank(rest.back())) rest.chop(1);
    return QString::fromLatin1(rest);
}

bool FirmwareTooOld(const QString& version) {
    // Compares as text, character by character and case-sensitive, not as numbers.
    return QString::compare(version, QLatin1String(kMinimumFirmware), Qt::CaseSensitive) < 0;
}

// Four digit flags follow the letter, with noisy written inverted. Example: noisy, reverse sense,
// no maximum rate, bend tester give "S0101".
QByteArray SwitchesCommand(bool noisy, bool reverseSense, bool maxStepRate, bool bendTester) {
    QByteArray c("S");
    c += noisy ? '0' : '1';
    c += reverseSense ? '1' : '0';
    c += maxStepRate ? '1' : '0';
    c += bendTester ? '1' : '0';
    return c;
}

QByteArray SetPositionCommand(int32_t position) {
    // A negative position goes out in its 32-bit two's-complement form: -1 is sent as "FFFFFFFF".
    return "s" + Hex(uint32_t(position), 8);
}

// Layout: 'M', target (8), rate as float bits (8), stop mask (2), fibers (2), 21 characters in
// all.
QByteArray MoveCommand(int32_t target, double stepRate, int stopMask, int fibers) {
    return "M" + Hex(uint32_t(target), 8) + RealHex(stepRate) + Hex(uint32_t(stopMask), 2) +
           Hex(uint32_t(fibers), 2);
}

// Like the plain move, with the six profile values as float fields between the rate and the mask:
// 1 + 8 + 8 + 48 + 2 + 2 = 69 characters.
QByteArray ProfileMoveCommand(int32_t target, double initialRate,
                              const std::array<double, 6>& profile, int stopMask, int fibers) {
    QByteArray c = "m" + Hex(uint32_t(target), 8) + RealHex(initialRate);
    for (const double value : profile) c += RealHex(value);
    return c + Hex(uint32_t(stopMask), 2) + Hex(uint32_t(fibers), 2);
}

QByteArray RateProbeCommand(double stepRate) {
    return "p" + RealHex(stepRate);
}

QByteArray WriteOutputCommand(int byte) {
    const QByteArray field = Hex(uint32_t(byte), 2);
    // The same two-digit byte is sent twice.
    return "W" + field + field;
}

QByteArray WriteLoaderCommand(int byte) {
    return "w" + Hex(uint32_t(byte), 2);
}

QByteArray SpeedFactorCommand(double speedFactor) {
    // Sends the reciprocal of the factor; example: a factor of 2.0 goes out as the bits of 0.5.
    return "v" + RealHex(1.0 / speedFactor);
}

QByteArray LoadSetupCommand(int channel, int averaging, int third, int threshold) {
    // The channel gets a single hex digit, so only its low four bits are sent.
    return "l" + Hex(uint32_t(channel), 1) + Hex(uint32_t(averaging), 4) + Hex(uint32_t(third), 4) +
           Hex(uint32_t(threshold), 4);
}

Status DecodeStatus(const QByteArray& data) {
    FieldReader r(data);
    Status s;
    s.state = r.Hex(2);
    // Eight digits wide, so the position keeps its full 32-bit sign.
    s.position = r.Hex(8);
    s.breaks = r.Hex(2);
    return s;
}

LoadStatus DecodeLoadStatus(const QByteArray& data) {
    FieldReader r(data);
    LoadStatus s;
    s.state = r.Hex(2);
    s.position = r.Hex(8);
    // Six-digit fields are wider than four and read unsigned: "FFFFFF" gives 16777215.
    s.loadSum = r.Hex(6);
    s.maxLoadSum = r.Hex(6);
    s.clockMs = r.Hex(8);
    return s;
}

FullStatus DecodeFullStatus(const QByteArray& data) {
    FieldReader r(data);
    FullStatus s;
    // The state here is one hex digit; the four-digit samples, channel and threshold fields read
    // as signed 16-bit values.
    s.state = r.Hex(1);
    s.loadSum = r.Hex(6);
    s.stepRate = r.Real();
    s.samples = r.Hex(4);
    s.clockMs = r.Hex(8);
    s.channel = r.Hex(4);
    s.threshold = r.Hex(4);
    s.position = r.Hex(8);
    s.peakClockMs = r.Hex(8);
    s.peakPosition = r.Hex(8);
    return s;
}

RecordCount DecodeRecordCount(const QByteArray& data) {
    FieldReader r(data);
    RecordCount c;
    c.loads = r.Hex(4);
    c.spacing = r.Hex(4);
    return c;
}

// Each break takes 16 characters; the caller supplies count, and breaks past the end of the data
// read as zeros.
std::vector<RecordedBreak> DecodeBreaks(const QByteArray& data, int count) {
    FieldReader r(data);
    std::vector<RecordedBreak> breaks;
    for (int i = 0; i < count; ++i) {
        RecordedBreak b;
        b.position = r.Hex(8);
        b.timeMs = r.Hex(8);
        breaks.push_back(b);
    }
    return breaks;
}

std::vector<ForceRecord> DecodeForceRecords(const QByteArray& data, int count) {
    FieldReader r(data);
    std::vector<ForceRecord> records;
    for (int i = 0; i < count; ++i) {
        ForceRecord f;
        // Force records are raw bytes, not hex: three of load sum and two of increment per record.
        f.loadSum = r.Bytes(3);
        f.increment = r.Bytes(2);
        records.push_back(f);
    }
    return records;
}

QByteArray EncodeStatus(const Status& s) {
    return Hex(uint32_t(s.state), 2) + Hex(uint32_t(s.position), 8) + Hex(uint32_t(s.breaks), 2);
}

QByteArray EncodeLoadStatus(const LoadStatus& s) {
    return Hex(uint32_t(s.state), 2) + Hex(uint32_t(s.position), 8) + Hex(uint32_t(s.loadSum), 6) +
           Hex(uint32_t(s.maxLoadSum), 6) + Hex(uint32_t(s.clockMs), 8);
}

QByteArray EncodeFullStatus(const FullStatus& s) {
    return Hex(uint32_t(s.state), 1) + Hex(uint32_t(s.loadSum), 6) + RealHex(s.stepRate) +
           Hex(uint32_t(s.samples), 4) + Hex(uint32_t(s.clockMs), 8) + Hex(uint32_t(s.channel), 4) +
           Hex(uint32_t(s.threshold), 4) + Hex(uint32_t(s.position), 8) +
           Hex(uint32_t(s.peakClockMs), 8) + Hex(uint32_t(s.peakPosition), 8);
}

QByteArray EncodeRecordCount(const RecordCount& c) {
    return Hex(uint32_t(c.loads), 4) + Hex(uint32_t(c.spacing), 4);
}

QByteArray EncodeBreak(const RecordedBreak& b) {
    return Hex(uint32_t(b.position), 8) + Hex(uint32_t(b.timeMs), 8);
}

QByteArray EncodeForceRecord(const ForceRecord& r) {
    // The reverse of DecodeForceRecords, big-endian, keeping only the low 24 bits of the load sum
    // and the low 16 of the increment.
    QByteArray bytes(kForceRecordLength, '\0');
    bytes[0] = char((r.loadSum >> 16) & 0xFF);
    bytes[1] = char((r.loadSum >> 8) & 0xFF);
    bytes[2] = char(r.loadSum & 0xFF);
    bytes[3] = char((r.increment >> 8) & 0xFF);
    bytes[4] = char(r.increment & 0xFF);
    return bytes;
}

}  // namespace ControllerCodec

#pragma once
// The System Controller's wire format: hex, binary and real fields, the
// command texts, the reply layouts and the firmware version check. Plain
// functions on bytes, so that both the program and the simulated controller
// use one definition and tests need no port.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "seams/MoveResult.h"

namespace ControllerCodec {

// ---- Fields ----

// `width` upper-case hex digits of the low bits of `value`, zero-padded.
QByteArray Hex(uint32_t value, int width);
// A single-precision real as the 8 hex digits of its bit pattern (a double
// is rounded to single precision first).
QByteArray RealHex(double value);
float RealFromBits(uint32_t bits);

bool IsHexDigit(char c);
// Index of the first character of `text` that is not a hex digit, or -1.
int FirstNonHex(QByteArrayView text);
// A hex field: 1 to 4 characters read as a signed 16-bit value (FFFF is -1,
// 8000 is -32768), 5 to 8 as a signed 32-bit value. A field that is not all
// hex yields the value of its leading hex digits (none: 0).
int32_t HexField(QByteArrayView field);
// The same with the sign rule of a field `width` characters wide.
int32_t HexField(QByteArrayView field, int width);
// A binary field: unsigned, first byte most significant.
uint32_t BytesField(QByteArrayView field);

// Reads fields one after another from the data part of a reply. Reading
// past the end yields the empty field.
class FieldReader {
public:
    explicit FieldReader(QByteArray data) : data_(std::move(data)) {}
    int32_t Hex(int width);
    uint32_t Bytes(int count);
    float Real();
    void Skip(int count) { cursor_ += count; }
    int Cursor() const { return cursor_; }

private:
    QByteArrayView Take(int count);
    QByteArray data_;
    int cursor_ = 0;
};

// Spaces, CR and LF are not part of a textual reply.
bool IsBlank(char c);
QByteArray StripBlanks(QByteArrayView text);
// Characters of `text` from `from` on that are not blanks.
int DataCount(QByteArrayView text, int from);

// ---- Version and firmware ----

// What the program writes to wake the controller and ask for its version:
// two stops between line ends, then the version request.
inline constexpr char kVersionRequest[] = "\r!\r!\r\rV\r";
inline constexpr char kMinimumFirmware[] = "1.02";
// The reply is complete when it contains "version" and the CR that ends
// that line has come.
bool VersionReplyComplete(QByteArrayView text);
// The text after "version" up to its CR, without spaces and line ends; empty
// when absent.
QString VersionFromReply(QByteArrayView text);
// Versions compare as text, character by character: "1.1" is newer than
// "1.02", "1.01" is older.
bool FirmwareTooOld(const QString& version);

// ---- Commands (without the CR that Put appends) ----

QByteArray SwitchesCommand(bool noisy, bool reverseSense, bool maxStepRate, bool bendTester);
QByteArray SetPositionCommand(int32_t position);
QByteArray MoveCommand(int32_t target, double stepRate, int stopMask, int fibers);
// Profile values A to F in order.
QByteArray ProfileMoveCommand(int32_t target, double initialRate,
                              const std::array<double, 6>& profile, int stopMask, int fibers);
QByteArray RateProbeCommand(double stepRate);
QByteArray WriteOutputCommand(int byte);
QByteArray WriteLoaderCommand(int byte);
// "v" carries the inverse of the speed factor.
QByteArray SpeedFactorCommand(double speedFactor);
QByteArray LoadSetupCommand(int channel, int averaging, int third, int threshold);

// ---- Replies (the data after the echoed letter) ----

// Status codes of the replies; the same codes are move results.
namespace State {
inline constexpr int TargetReached = int(MoveResult::TargetReached);
inline constexpr int StoppedByUser = int(MoveResult::StoppedByUser);
inline constexpr int Contact = int(MoveResult::Contact);
inline constexpr int Break = int(MoveResult::Break);
inline constexpr int HardLimit = int(MoveResult::HardLimit);
inline constexpr int NotSafe = int(MoveResult::NotSafe);
inline constexpr int LoadTooHigh = int(MoveResult::LoadTooHigh);
inline constexpr int LocalControl = int(MoveResult::LocalControl);
inline constexpr int Moving = int(MoveResult::Moving);
inline constexpr int Paused = int(MoveResult::Paused);
}  // namespace State

struct Status {  // "?"
    int state = 0;
    int32_t position = 0;
    int breaks = 0;
};
inline constexpr int kStatusLength = 12;

struct LoadStatus {  // "L"
    int state = 0;
    int32_t position = 0;
    int32_t loadSum = 0;
    int32_t maxLoadSum = 0;
    int32_t clockMs = 0;  // the controller's sample count, one per millisecond
};
inline constexpr int kLoadStatusLength = 30;

// "F" and "A". The fields the layout leaves open carry, in this program and
// its simulated controller: the step rate now running, the samples per
// reading, the controller clock, the position, and the clock and position
// of the highest load of the move (the break of a tensile test).
struct FullStatus {
    int state = 0;  // low digit of the state code; not used by the program
    int32_t loadSum = 0;
    float stepRate = 0;
    int32_t samples = 0;
    int32_t clockMs = 0;
    int channel = 0;    // not used by the program
    int threshold = 0;  // not used by the program
    int32_t position = 0;
    int32_t peakClockMs = 0;
    int32_t peakPosition = 0;
};
inline constexpr int kFullStatusLength = 59;

struct RecordCount {  // "z"
    int32_t loads = 0;
    int32_t spacing = 0;  // steps between records; the strip run sizes its buffer by it
};
inline constexpr int kRecordCountLength = 8;

struct RecordedBreak {  // one entry of "r"
    int32_t position = 0;
    int32_t timeMs = 0;
};
inline constexpr int kBreakLength = 16;

struct ForceRecord {  // one entry of "Z"
    uint32_t loadSum = 0;
    uint32_t increment = 0;
};
inline constexpr int kForceRecordLength = 5;

Status DecodeStatus(const QByteArray& data);
LoadStatus DecodeLoadStatus(const QByteArray& data);
FullStatus DecodeFullStatus(const QByteArray& data);
RecordCount DecodeRecordCount(const QByteArray& data);
std::vector<RecordedBreak> DecodeBreaks(const QByteArray& data, int count);
std::vector<ForceRecord> DecodeForceRecords(const QByteArray& data, int count);

QByteArray EncodeStatus(const Status& s);
QByteArray EncodeLoadStatus(const LoadStatus& s);
QByteArray EncodeFullStatus(const FullStatus& s);
QByteArray EncodeRecordCount(const RecordCount& c);
QByteArray EncodeBreak(const RecordedBreak& b);
QByteArray EncodeForceRecord(const ForceRecord& r);

}  // namespace ControllerCodec

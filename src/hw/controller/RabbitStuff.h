#pragma once
// The System Controller: the one module that talks to the apparatus's own
// controller board over its serial port. It offers one operation per
// controller command (the search for the port is in ControllerSearch.h).
// Every exchange has a 2-second time-out that goes to the installed
// `ControllerSilence` (retry or give up); exchanges run on the one
// user-interface thread and let window events run while they wait.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "hw/LoadCellPort.h"
#include "hw/controller/ControllerSilence.h"
#include "seams/ControllerCodec.h"
#include "seams/SerialLink.h"

inline constexpr int kHighestComPort = 16;
inline constexpr int kMaxRecordedBreaks = 40;

struct ComPortEntry {
    bool exists = false;
    bool free = false;  // exists and not in use by another program
    QString line;       // the port's line in the search window
};

struct RabbitStuffState {
    std::array<ComPortEntry, kHighestComPort + 1> ComPorts;  // index = COM number
    int16_t NumPortsFound = 0;
    QString FreePorts;       // "COM" + n + " " for each free port of the last scan
    int16_t PortNumber = 0;  // the port the controller was found on
    QString FirmwareVersion;
    bool Found = false;  // the controller was found at start-up
    // Set while an exchange runs; timer-driven polls leave the port alone
    // while it is set, and an exchange asked for meanwhile does not start.
    bool CommandInProgress = false;
    // Retries the exchange under way has made after trouble.
    int ExchangeRetries = 0;
    // Third switch of "S": the maximum-step-rate flag of the step-rate set-up.
    bool MaxStepRateSwitch = false;

    // The data part of the last reply and the 1-based read cursor.
    QByteArray Reply;
    int32_t Cursor = 1;

    // From the last "?": state code and breaks recorded ("r" reads that many).
    int LastState = 0;
    int BreaksRecorded = 0;
    // From "r": entries 1 to 40 (index 0 unused), and how many were read.
    std::array<int32_t, kMaxRecordedBreaks + 1> BreakPosition{};
    std::array<int32_t, kMaxRecordedBreaks + 1> BreakTime{};  // ms since the move started
    int BreaksRead = 0;

    // From "z": loads recorded and the second count (record spacing).
    int32_t LoadsRecorded = 0;
    int32_t RecordSpacing = 0;

    // The force-versus-position record of the last upload.
    std::vector<float> ForcePosition;  // mm
    std::vector<float> ForceLoad;      // N
    QString ForcePositionText;         // header and one CR LF line per record

    // Asked when an exchange meets trouble; none: the exchange gives up.
    ControllerSilence* OnSilence = nullptr;

    // The open port; none until the controller is found.
    std::unique_ptr<SerialLink> Port;
};

extern RabbitStuffState RabbitGlobals;

namespace RabbitStuff {

inline constexpr float kExchangeTimeout = 2.0f;  // s without a byte
inline constexpr float kIdentifyTimeout = 1.0f;  // s for the version reply
inline constexpr float kSearchPause = 0.1f;      // s between ports while searching
// 19200 baud, 8 data bits, no parity, 2 stop bits: 11 bits a character.
inline constexpr double kCharactersPerSecond = 19200.0 / 11.0;
// The longest an exchange may take for a reply of `n` characters: twice the
// silence allowed, plus twice the reply's time on the line.
double ExchangeCap(int n);

// ---- Exchanges ----

// Hears how many bytes of a reply have come.
using ReplyProgress = std::function<void(int received)>;

// Writes `text` + CR once the output buffer has room for it; false when no
// port is open or the installed handler gave up waiting.
bool Put(const QByteArray& text);
// Collects bytes until `letter` has come and `n` characters follow it, or
// until 2 s pass without a byte, or until the whole exchange has taken far
// longer than its reply could need (a device that keeps sending bytes but
// never the reply must not hold the program for ever). Returns the bytes from the letter's first
// occurrence (a letter of 0: from the start), empty when it never came.
// Spaces, CR and LF do not count towards `n` unless `raw`.
QByteArray Get(char letter, int n, const ReplyProgress& progress = {}, bool raw = false);
// Sends the command and takes its reply of `n` data characters; the data
// goes to the reply buffer with the cursor at 1. Time-outs, short replies
// and bad hex go to the installed handler. False when no port is open or
// the handler gave up (or none is installed).
// Asked while another exchange is in progress (from a window event its wait
// let through), a read (n > 0) is refused and returns false at once; a
// command with no data (n == 0), like every command below that wants no
// reply, is held and sent when that exchange has ended.
bool PutGet(const QByteArray& command, int n, const ReplyProgress& progress = {}, bool raw = false);
// Fields of the reply buffer at the cursor, advancing it.
int32_t GetHex(int width);
uint32_t GetBytes(int count);
float GetReal();
// An exchange met trouble: the installed handler decides. True after Retry
// (stops sent); false when the exchange is to give up.
bool CommsTimeout(const QString& operation);
bool CommandInProgress();

// Opens the controller's port for the run; false when it cannot be opened.
bool OpenControllerPort(int comNumber);
// Closes the port; commands still held for it are dropped.
void ClosePort();
void DropHeldCommands();

// ---- Commands ----

// "S" with the switches from Noisy, ReverseSense, MaxStepRateSwitch and
// the bend-tester flag.
void SendSwitches();
void SetPosition(int32_t position);
void Move(int32_t target, double stepRate, int stopMask, int fibers);
void RateProfileMove(int32_t target, double initialRate, const std::array<double, 6>& profile,
                     int stopMask, int fibers);
std::optional<float> RateProbe(double stepRate);
void FullSpeed();
void Stop();
void BreakStop();
void GoOn();
void SendSpeedFactor(double speedFactor);
// The replies' positions are the controller's; the caller makes them the
// program's position. Every read is empty when no port is open: nothing was
// asked, so nothing may be taken as an answer.
std::optional<ControllerCodec::Status> ReadStatus();
std::optional<ControllerCodec::LoadStatus> ReadLoadStatus();
std::optional<ControllerCodec::FullStatus> ReadFullStatus();
std::optional<ControllerCodec::FullStatus> ReadAveragedStatus();
std::optional<uint8_t> ReadInputPort();
// False when no port is open.
bool WriteOutputPort(int byte);
bool WriteLoaderPort(int byte);
void SetupLoadAcquisition(int channel, int averaging, int third, int threshold);
// "r": as many breaks as the last "?" reported, into the break table.
int ReadRecordedBreaks();
std::optional<ControllerCodec::RecordCount> ReadRecordCount();
// "Z": the force-versus-position record of `count` records (the count "z"
// gave). `toNewtons` turns a signal (load sum / samples per reading) into
// newtons; `progress`, when given, hears how the upload goes. Returns the
// count, 0 when nothing was uploaded.
int UploadForcePosition(int count, double samplesPerReading,
                        const std::function<double(double)>& toNewtons,
                        UploadProgress* progress = nullptr);

}  // namespace RabbitStuff

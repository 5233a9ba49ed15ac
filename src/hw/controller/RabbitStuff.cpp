#include "hw/controller/RabbitStuff.h"

#include <algorithm>

#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "hw/DriveLog.h"
#include "params/NumberText.h"
#include "params/Parameters.h"

RabbitStuffState RabbitGlobals;

namespace RabbitStuff {

namespace {

using namespace ControllerCodec;

SerialLink* Link() {
    return RabbitGlobals.Port.get();
}

// Marks an exchange as running for as long as it lasts. The first of nested
// guards (an exchange's own stop commands run inside it) starts the count of
// retries afresh.
class CommandGuard {
public:
    CommandGuard() : previous_(RabbitGlobals.CommandInProgress) {
        if (!previous_)
            RabbitGlobals.ExchangeRetries = 0;
        RabbitGlobals.CommandInProgress = true;
    }
    ~CommandGuard() { RabbitGlobals.CommandInProgress = previous_; }
    CommandGuard(const CommandGuard&) = delete;
    CommandGuard& operator=(const CommandGuard&) = delete;

private:
    bool previous_;
};

// A command that wants no data back and came while another exchange waited
// (a window's event let through by that wait): it is sent once the exchange
// has ended, in the order the commands came.
struct HeldCommand {
    QByteArray command;
    bool echoed;  // sent as an exchange whose echo is awaited
};
std::vector<HeldCommand>& HeldCommands() {
    static std::vector<HeldCommand> held;
    return held;
}

void SendHeldCommands();

// The longest a wait for the line may sleep: short enough that window
// events keep running, and never past the earlier of the two deadlines.
constexpr double kWaitSliceMs = 10;

int WaitSliceMs(const ApTimerRecord& silence, const ApTimerRecord& cap) {
    const double remainingMs =
        1000.0 * std::min(ApTimer::Remaining(silence), ApTimer::Remaining(cap));
    return int(std::clamp(remainingMs, 0.0, kWaitSliceMs));
}

// Where the reply starts in `buffer`: the letter's first occurrence, or the
// start when no letter is expected; -1 when it has not come.
qsizetype ReplyStart(const QByteArray& buffer, char letter) {
    if (letter == 0)
        return buffer.isEmpty() ? -1 : 0;
    return buffer.indexOf(letter);
}

bool ReplyComplete(const QByteArray& buffer, char letter, int n, bool raw) {
    const qsizetype at = ReplyStart(buffer, letter);
    if (at < 0)
        return false;
    const qsizetype from = letter == 0 ? at : at + 1;
    // Blanks may come anywhere in a textual reply; only data counts.
    const qsizetype count = raw ? buffer.size() - from : DataCount(buffer, int(from));
    return count >= n;
}

void SendCommand(const QByteArray& command) {
    if (RabbitGlobals.CommandInProgress) {
        HeldCommands().push_back({command, false});
        return;
    }
    {
        CommandGuard guard;
        (void)Put(command);
    }
    SendHeldCommands();
}

// Sends what came during the exchange that has just ended, oldest first.
// Whatever comes while one of them is being sent queues behind the rest.
void SendHeldCommands() {
    while (!RabbitGlobals.CommandInProgress && !HeldCommands().empty()) {
        const HeldCommand next = HeldCommands().front();
        HeldCommands().erase(HeldCommands().begin());
        if (next.echoed)
            (void)PutGet(next.command, 0);
        else
            SendCommand(next.command);
    }
}

bool Exchange(const QByteArray& command, int n, const ReplyProgress& progress, bool raw);

}  // namespace

bool CommandInProgress() {
    return RabbitGlobals.CommandInProgress;
}

void DropHeldCommands() {
    HeldCommands().clear();
}

bool Put(const QByteArray& text) {
    const QByteArray line = text + '\r';
    ApTimerRecord timer;
    ApTimer::Start(timer, kExchangeTimeout);
    for (;;) {
        SerialLink* port = Link();
        if (!port)
            return false;
        // A line that has gone (closed on its fault) takes nothing: that is
        // trouble at once, not after the time-out.
        if (!port->IsOpen()) {
            if (!CommsTimeout("Put"))
                return false;
            continue;
        }
        if (port->OutputBufferSize() - port->OutputQueued() >= line.size()) {
            qCDebug(lcControllerWire, "-> %s", text.toPercentEncoding(" !?").constData());
            port->Write(line);
            return true;
        }
        DoEvents();
        // The output drains at the line's pace: sleep a slice meanwhile (an
        // arrival ends the sleep early, which does no harm).
        port->WaitForInput(WaitSliceMs(timer, timer));
        if (ApTimer::Expired(timer)) {
            if (!CommsTimeout("Put"))
                return false;
            ApTimer::Start(timer, kExchangeTimeout);
        }
    }
}

double ExchangeCap(int n) {
    return 2.0 * kExchangeTimeout + 2.0 * (std::max(n, 0) + 16) / kCharactersPerSecond;
}

QByteArray Get(char letter, int n, const ReplyProgress& progress, bool raw) {
    QByteArray buffer;
    ApTimerRecord timer;
    ApTimer::Start(timer, kExchangeTimeout);
    ApTimerRecord cap;
    ApTimer::Start(cap, float(ExchangeCap(n)));
    for (;;) {
        DoEvents();
        SerialLink* port = Link();
        const QByteArray chunk = port ? port->ReadAll() : QByteArray();
        if (!chunk.isEmpty()) {
            buffer += chunk;
            ApTimer::Restart(timer);
            if (progress)
                progress(std::min<int>(int(buffer.size()), n + 4));
        }
        if (ReplyComplete(buffer, letter, n, raw))
            break;
        // A line that has gone brings nothing more; the caller reports it.
        if (!port || !port->IsOpen())
            break;
        if (ApTimer::Expired(timer) || ApTimer::Expired(cap)) {
            // What came is not the reply; the caller reports the time-out.
            if (ApTimer::Expired(cap))
                buffer.clear();
            break;
        }
        // Sleeps until bytes come (or a slice passes) instead of spinning.
        port->WaitForInput(WaitSliceMs(timer, cap));
    }
    qCDebug(lcControllerWire, "<- %s", buffer.toPercentEncoding(" !?").constData());
    const qsizetype at = ReplyStart(buffer, letter);
    return at < 0 ? QByteArray() : buffer.mid(at);
}

// One exchange at a time: the reply waited for belongs to the exchange that
// waits. Whatever starts during another's wait (a window event it let
// through) would take that reply from it, so a command that wants no data
// back waits for the exchange to end, and a read is refused: its caller gets
// nothing, as a periodic refresh that is skipped.
bool PutGet(const QByteArray& command, int n, const ReplyProgress& progress, bool raw) {
    if (RabbitGlobals.CommandInProgress) {
        if (n > 0 || command.isEmpty())
            return false;
        HeldCommands().push_back({command, true});
        return true;
    }
    bool answered = false;
    {
        CommandGuard guard;
        answered = Exchange(command, n, progress, raw);
    }
    SendHeldCommands();
    return answered;
}

namespace {

bool Exchange(const QByteArray& command, int n, const ReplyProgress& progress, bool raw) {
    const char letter = command.isEmpty() ? 0 : command[0];
    for (;;) {
        if (!Link())
            return false;
        if (!command.isEmpty()) {
            // Whatever waits before the command is sent (a reply that came
            // after its time-out, line noise) is not the answer to it.
            Link()->DiscardInput();
            if (!Put(command))
                return false;
        }
        QByteArray reply = Get(letter, n, progress, raw);
        if (reply.isEmpty()) {
            if (!CommsTimeout("PutGet " + QString::fromLatin1(command)))
                return false;
            continue;
        }
        if (!raw)
            reply = StripBlanks(reply);
        const int needed = command.isEmpty() ? n : n + 1;
        if (reply.isEmpty() || (letter != 0 && reply[0] != letter) || reply.size() < needed) {
            if (!CommsTimeout(QStringLiteral("Short string (%1 of %2)").arg(reply.size()).arg(n)))
                return false;
            continue;
        }
        if (!raw) {
            reply = reply.toUpper();
            const int first = command.isEmpty() ? 0 : 1;
            // After Retry the garbled reply is shown and taken as it is.
            if (FirstNonHex(QByteArrayView(reply).sliced(first, n)) >= 0) {
                if (!CommsTimeout("Bad hex"))
                    return false;
                RabbitGlobals.OnSilence->ShowGarbledReply(reply);
            }
        }
        RabbitGlobals.Reply = command.isEmpty() ? reply : reply.mid(1);
        RabbitGlobals.Cursor = 1;
        if (RabbitGlobals.OnSilence)
            RabbitGlobals.OnSilence->Answered();
        return true;
    }
}

}  // namespace

int32_t GetHex(int width) {
    FieldReader reader(RabbitGlobals.Reply);
    reader.Skip(RabbitGlobals.Cursor - 1);
    RabbitGlobals.Cursor += width;
    return reader.Hex(width);
}

uint32_t GetBytes(int count) {
    FieldReader reader(RabbitGlobals.Reply);
    reader.Skip(RabbitGlobals.Cursor - 1);
    RabbitGlobals.Cursor += count;
    return reader.Bytes(count);
}

float GetReal() {
    return RealFromBits(uint32_t(GetHex(8)));
}

bool CommsTimeout(const QString& operation) {
    ControllerSilence* handler = RabbitGlobals.OnSilence;
    if (!handler || handler->Silent(operation, RabbitGlobals.ExchangeRetries) ==
                        ControllerSilence::Choice::GiveUp)
        return false;
    ++RabbitGlobals.ExchangeRetries;
    // Retry: stop whatever the controller is doing and let the caller try
    // again. A device that went away and came back is opened again.
    SerialLink* port = Link();
    if (!port)
        return true;
    port->DiscardOutput();
    if (!port->IsOpen())
        port->Open();
    // A device that is still gone hears nothing; the retry itself finds so.
    if (port->IsOpen())
        (void)Put("\r!\r!\r");
    return true;
}

void SendSwitches() {
    SendCommand(SwitchesCommand(Param.Noisy, Param.ReverseSense, RabbitGlobals.MaxStepRateSwitch,
                                Prog.IsBendTest));
}

void SetPosition(int32_t position) {
    SendCommand(SetPositionCommand(position));
}

void Move(int32_t target, double stepRate, int stopMask, int fibers) {
    SendCommand(MoveCommand(target, stepRate, stopMask, fibers));
}

void RateProfileMove(int32_t target, double initialRate, const std::array<double, 6>& profile,
                     int stopMask, int fibers) {
    SendCommand(ProfileMoveCommand(target, initialRate, profile, stopMask, fibers));
}

std::optional<float> RateProbe(double stepRate) {
    if (!PutGet(RateProbeCommand(stepRate), 8))
        return std::nullopt;
    return GetReal();
}

void FullSpeed() {
    SendCommand("X");
}

void Stop() {
    SendCommand("!");
}

void BreakStop() {
    SendCommand("!!");
}

void GoOn() {
    SendCommand("g");
}

void SendSpeedFactor(double speedFactor) {
    SendCommand(SpeedFactorCommand(speedFactor));
}

std::optional<Status> ReadStatus() {
    if (!PutGet("?", kStatusLength))
        return std::nullopt;
    const Status status = DecodeStatus(RabbitGlobals.Reply);
    RabbitGlobals.LastState = status.state;
    RabbitGlobals.BreaksRecorded = status.breaks;
    return status;
}

std::optional<LoadStatus> ReadLoadStatus() {
    if (!PutGet("L", kLoadStatusLength))
        return std::nullopt;
    const LoadStatus status = DecodeLoadStatus(RabbitGlobals.Reply);
    RabbitGlobals.LastState = status.state;
    return status;
}

std::optional<FullStatus> ReadFullStatus() {
    if (!PutGet("F", kFullStatusLength))
        return std::nullopt;
    return DecodeFullStatus(RabbitGlobals.Reply);
}

std::optional<FullStatus> ReadAveragedStatus() {
    if (!PutGet("A", kFullStatusLength))
        return std::nullopt;
    return DecodeFullStatus(RabbitGlobals.Reply);
}

std::optional<uint8_t> ReadInputPort() {
    if (!PutGet("R", 2))
        return std::nullopt;
    return uint8_t(GetHex(2) & 0xFF);
}

bool WriteOutputPort(int byte) {
    return PutGet(WriteOutputCommand(byte), 0);
}

bool WriteLoaderPort(int byte) {
    return PutGet(WriteLoaderCommand(byte), 0);
}

void SetupLoadAcquisition(int channel, int averaging, int third, int threshold) {
    PutGet(LoadSetupCommand(channel, averaging, third, threshold), 0);
}

int ReadRecordedBreaks() {
    const int count = std::max(0, RabbitGlobals.BreaksRecorded);
    RabbitGlobals.BreaksRead = 0;
    if (!PutGet("r", kBreakLength * count))
        return 0;
    const std::vector<RecordedBreak> breaks = DecodeBreaks(RabbitGlobals.Reply, count);
    // The table has 40 entries; later breaks of the same run are not kept.
    const int kept = std::min(count, kMaxRecordedBreaks);
    for (int i = 0; i < kept; ++i) {
        RabbitGlobals.BreakPosition[i + 1] = breaks[i].position;
        RabbitGlobals.BreakTime[i + 1] = breaks[i].timeMs;
    }
    RabbitGlobals.BreaksRead = kept;
    return kept;
}

std::optional<RecordCount> ReadRecordCount() {
    if (!PutGet("z", kRecordCountLength))
        return std::nullopt;
    const RecordCount count = DecodeRecordCount(RabbitGlobals.Reply);
    RabbitGlobals.LoadsRecorded = count.loads;
    RabbitGlobals.RecordSpacing = count.spacing;
    return count;
}

int UploadForcePosition(int count, double samplesPerReading,
                        const std::function<double(double)>& toNewtons, UploadProgress* progress) {
    RabbitGlobals.ForcePosition.clear();
    RabbitGlobals.ForceLoad.clear();
    RabbitGlobals.ForcePositionText.clear();
    if (count <= 0)
        return 0;

    const int n = kForceRecordLength * count;
    if (progress)
        progress->Begin(n + 4);
    const ReplyProgress advance = [progress](int received) {
        if (progress)
            progress->Advance(received);
    };
    const bool received = PutGet("Z", n, advance, true);
    if (progress)
        progress->End();
    if (!received)
        return 0;

    // A divisor of 0 would turn every load into infinity.
    const double divisor = samplesPerReading > 0 ? samplesPerReading : 1;
    QString text = "position (mm)\tload (N)\r\n";
    int64_t steps = 0;
    for (const ForceRecord& r : DecodeForceRecords(RabbitGlobals.Reply, count)) {
        steps += r.increment;
        const float position = float(double(steps) * Param.MicronsPerStep / 1000);
        const float load = float(toNewtons(double(r.loadSum) / divisor));
        RabbitGlobals.ForcePosition.push_back(position);
        RabbitGlobals.ForceLoad.push_back(load);
        text += FloatText(position) + "\t" + FloatText(load) + "\r\n";
    }
    RabbitGlobals.ForcePositionText = text;
    return count;
}

}  // namespace RabbitStuff

/*
 * Puts the serial seam in front of a ControllerModel that lives on the program's Clock. A link
 * made by MakeForCom or MakeForPath claims the controller on Open, one holder at a time, and frees
 * it on Close. Writes go through Feed, which brings the model up to the clock and queues its
 * replies in the ReplyShaper stamped with the current microsecond. Reads go through Deliver, which
 * moves the replies now due into the input buffer. The model's time moves only in CatchUp, so each
 * call that feeds or reads the model runs it first.
 */
#include "sim/sc/InProcessController.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "seams/Clock.h"
#include "sim/sc/OperatorPanel.h"

namespace {

class InProcessLink : public SerialLink {
public:
    explicit InProcessLink(InProcessController& controller) : controller_(controller) {}
    // Closing here frees the claim, so dropping a link lets the next one Open.
    ~InProcessLink() override { Close(); }

    OpenResult Open() override {
        if (open_)
            return OpenResult::Ok;
        // While another link holds the controller, Open answers Busy.
        if (!controller_.Claim())
            return OpenResult::Busy;
        open_ = true;
        return OpenResult::Ok;
    }
    void Close() override {
        if (open_)
            controller_.Release();
        open_ = false;
    }
    bool IsOpen() override { return open_; }
    QString DeviceName() const override { return InProcessController::DevicePath(); }

    bool Write(const QByteArray& bytes) override {
        if (!open_)
            return false;
        controller_.Feed(bytes);
        return true;
    }
    int BytesWaiting() override {
        if (!open_)
            return 0;
        controller_.Deliver();
        return int(controller_.Input().size());
    }
    QByteArray ReadAll() override {
        if (!open_)
            return {};
        controller_.Deliver();
        QByteArray bytes;
        // Swapping hands the whole buffer over and leaves the controller's input empty.
        bytes.swap(controller_.Input());
        return bytes;
    }
    bool WaitForInput(int milliseconds) override {
        return open_ && controller_.WaitForInput(milliseconds);
    }
    int OutputQueued() override { return 0; }
    void DiscardOutput() override {}
    void DiscardInput() override {
        if (open_)
            controller_.Input().clear();
    }

private:
    InProcessController& controller_;
    bool open_ = false;
};

}  // namespace

InProcessController::InProcessController(Clock& clock, ControllerConfig config, int comNumber)
    : clock_(clock), model_([&] {
          // The controller is advanced by the program's clock, never by its
          // own status requests.
          config.virtualStep = 0;
          return config;
      }()),
      comNumber_(comNumber) {
    // Both counts start at the clock's reading, so NowUs counts from construction and the first
    // CatchUp covers only time since then.
    originTicks_ = syncedTicks_ = clock_.Now();
}

InProcessController::~InProcessController() = default;

std::unique_ptr<SerialLink> InProcessController::MakeForCom(int comNumber) {
    if (comNumber != comNumber_)
        return nullptr;
    return std::make_unique<InProcessLink>(*this);
}

std::unique_ptr<SerialLink> InProcessController::MakeForPath(const QString& devicePath) {
    if (devicePath != DevicePath())
        return nullptr;
    return std::make_unique<InProcessLink>(*this);
}

QString InProcessController::Control(const QString& line) {
    CatchUp();
    return QString::fromLatin1(OperatorCommand(model_, line.toLatin1()));
}

bool InProcessController::Claim() {
    if (claimed_)
        return false;
    claimed_ = true;
    return true;
}

void InProcessController::Release() {
    claimed_ = false;
    // Unread input and queued replies are dropped, so a link opened later never reads answers to
    // an earlier one.
    input_.clear();
    replies_.Clear();
}

void InProcessController::CatchUp() {
    const int64_t now = clock_.Now();
    // A clock that has not moved, or reads earlier, advances nothing.
    if (now <= syncedTicks_)
        return;
    model_.Advance(double(now - syncedTicks_) / double(clock_.Frequency()));
    syncedTicks_ = now;
}

int64_t InProcessController::NowUs() {
    // Multiplying before dividing keeps whole microseconds: 25,000 ticks at 10 MHz gives 2500 µs.
    return (syncedTicks_ - originTicks_) * 1'000'000 / clock_.Frequency();
}

void InProcessController::Feed(const QByteArray& bytes) {
    CatchUp();
    received_ += bytes;
    const int64_t now = NowUs();
    // Each reply is stamped with the moment its command arrived; Deliver takes it once TakeDue
    // finds it due.
    for (QByteArray& reply : model_.Receive(bytes)) replies_.Queue(std::move(reply), now);
}

void InProcessController::Deliver() {
    CatchUp();
    input_ += replies_.TakeDue(NowUs());
}

bool InProcessController::WaitForInput(int milliseconds) {
    Deliver();
    if (!input_.isEmpty())
        return true;
    // Not past the moment the next piece of a reply falls due.
    int64_t waitUs = int64_t(std::max(milliseconds, 0)) * 1000;
    const int64_t nextDue = replies_.NextDueUs();
    // A negative NextDueUs means nothing is queued; otherwise asking for 100 ms with a piece due
    // in 3 ms waits 3 ms, and an overdue piece waits 0.
    if (nextDue >= 0)
        waitUs = std::min(waitUs, std::max<int64_t>(nextDue - NowUs(), 0));
    // A real clock is slept on; a virtual clock is jumped to the target tick (microseconds turned
    // into ticks), so no wall time passes.
    if (clock_.RunsOnItsOwn())
        std::this_thread::sleep_for(std::chrono::microseconds(waitUs));
    else
        clock_.IdleUntil(clock_.Now() + waitUs * clock_.Frequency() / 1'000'000);
    Deliver();
    return !input_.isEmpty();
}

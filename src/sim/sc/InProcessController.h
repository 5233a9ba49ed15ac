#pragma once
// The simulated System Controller inside the program, behind the serial
// seam, living on the program's own clock: every byte the program writes
// reaches the controller at once, and the controller with its apparatus is
// brought up to the clock's time before it answers. On a virtual clock a
// wait for a reply jumps the clock ahead instead of sleeping, so an hour of
// a slow tensile test passes in seconds, the same way every time.
//
// The pseudo-terminal simulator (PtyServer, bivane-sc-sim) stays the way
// the real serial code is exercised; this one is how --virtual-time runs a
// controller type.

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "seams/SerialLink.h"
#include "sim/sc/ControllerModel.h"
#include "sim/sc/ReplyShaper.h"

class Clock;

class InProcessController : public SerialLinkFactory {
public:
    // The controller answers as COM`comNumber` and on DevicePath().
    InProcessController(Clock& clock, ControllerConfig config, int comNumber = 1);
    ~InProcessController() override;
    InProcessController(const InProcessController&) = delete;
    InProcessController& operator=(const InProcessController&) = delete;

    std::unique_ptr<SerialLink> MakeForCom(int comNumber) override;
    std::unique_ptr<SerialLink> MakeForPath(const QString& devicePath) override;
    std::vector<int> ComNumbers() override { return {comNumber_}; }
    static QString DevicePath() { return QStringLiteral("simulated System Controller"); }

    // Runs `f` on the controller after bringing it up to the clock.
    template <class F>
    auto WithModel(F f) {
        CatchUp();
        return f(model_);
    }
    // One line from the operator at the apparatus (OperatorPanel.h); the answer.
    QString Control(const QString& line);
    void SetFaults(const FaultPlan& faults) { replies_.SetFaults(faults); }
    // Everything the program has written, for tests.
    QByteArray Received() const { return received_; }

    // ---- The link's side ----
    bool Claim();
    void Release();
    void Feed(const QByteArray& bytes);
    // The replies on the line by now, moved into the link's input.
    void Deliver();
    QByteArray& Input() { return input_; }
    // Lets up to `milliseconds` pass on the clock until a reply is on the
    // line; true when one is.
    bool WaitForInput(int milliseconds);

private:
    // Lets the controller live through the clock's time since it last did.
    void CatchUp();
    int64_t NowUs();

    Clock& clock_;
    ControllerModel model_;
    int comNumber_;
    int64_t syncedTicks_;
    int64_t originTicks_;
    ReplyShaper replies_;
    QByteArray input_;
    QByteArray received_;
    bool claimed_ = false;
};

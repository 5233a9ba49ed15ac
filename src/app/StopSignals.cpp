/*
 * A self-pipe carries the three stop signals from their handler to a QSocketNotifier on the event
 * loop, and ReadPending calls the callback there. The pipe ends and the saved handlers sit in
 * file-level statics, so only one instance may be live at a time. The destructor puts the saved
 * handlers back before it closes the pipe.
 */
#include "app/StopSignals.h"

#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kStopSignals = {SIGTERM, SIGINT, SIGHUP};

// One watcher at a time: the handler knows only these.
int pipeEnds[2] = {-1, -1};
// Indexed like kStopSignals, so each signal gets its own earlier handler back.
struct sigaction previous[kStopSignals.size()];

// Only what is safe in a signal handler: one write, errno left as found.
void WriteSignalNumber(int signal) {
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &number, 1);
    errno = savedErrno;
}

bool OpenPipe() {
    // Both ends are nonblocking: a full pipe drops the handler's write instead of blocking it, and
    // ReadPending's loop ends once the pipe is empty.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) == 0)
        return true;
    pipeEnds[0] = pipeEnds[1] = -1;
    return false;
}

}  // namespace

StopSignals::StopSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
    if (!OpenPipe())
        return;  // the signals keep ending the program as they did
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::ReadPending);
    struct sigaction action = {};
    action.sa_handler = WriteSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kStopSignals.size(); ++i)
        ::sigaction(kStopSignals[i], &action, &previous[i]);
}

StopSignals::~StopSignals() {
    if (!notifier_)
        return;
    // The handlers are restored before the pipe closes, so no handler can write to a closed
    // descriptor.
    for (size_t i = 0; i < kStopSignals.size(); ++i)
        ::sigaction(kStopSignals[i], &previous[i], nullptr);
    delete notifier_;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void StopSignals::ReadPending() {
    unsigned char number = 0;
    while (::read(pipeEnds[0], &number, 1) == 1)
        if (onSignal_)
            onSignal_(number);
}

void StopSignals::EndAsUnhandled(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

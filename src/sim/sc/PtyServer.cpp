/*
 * Serves a simulated controller over a pseudo-terminal whose slave path a program opens as its
 * serial port. Open creates the master side, sets it raw and holds one slave descriptor open, and
 * it must succeed before Start or Serve. Each ServeOnce pass waits up to the timeout for input,
 * advances the model by the elapsed wall-clock time in real-time mode, feeds any bytes read to the
 * model, queues its replies in the shaper stamped with the same instant, and then writes whatever
 * has fallen due. The mutex guards the model, the shaper and the received log, so WithModel,
 * SetFaults and Received can run against the serving thread.
 */
#include "sim/sc/PtyServer.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

int64_t NowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

PtyServer::PtyServer(ControllerConfig config)
    : model_(config), realTime_(config.virtualStep <= 0) {}

PtyServer::~PtyServer() {
    // Stopping first joins the serving thread, so it cannot touch the descriptors closed below.
    Stop();
    if (slaveKeeper_ >= 0)
        ::close(slaveKeeper_);
    if (master_ >= 0)
        ::close(master_);
}

bool PtyServer::Open(QString* error) {
    auto fail = [&](const char* what) {
        if (error)
            *error = QString::fromLatin1(what) + ": " + QString::fromLocal8Bit(strerror(errno));
        return false;
    };
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0)
        return fail("posix_openpt");
    if (grantpt(master_) != 0 || unlockpt(master_) != 0)
        return fail("grantpt/unlockpt");
    char name[128] = {};
    if (ptsname_r(master_, name, sizeof name) != 0)
        return fail("ptsname_r");
    slavePath_ = QString::fromLocal8Bit(name);
    // Raw bytes both ways, as a serial line carries them.
    termios tio{};
    if (tcgetattr(master_, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(master_, TCSANOW, &tio);
    }
    // While no program has the port open, a pseudo-terminal without any
    // slave reports a hang-up; holding one open keeps it quiet.
    slaveKeeper_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slaveKeeper_ < 0)
        return fail("open slave");
    return true;
}

void PtyServer::Start() {
    // A second Start while a thread runs does nothing, instead of replacing a joinable thread.
    if (thread_.joinable())
        return;
    stop_ = false;
    thread_ = std::thread([this] { Serve(stop_); });
}

void PtyServer::Stop() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void PtyServer::Serve(const std::atomic<bool>& stop) {
    // Starting from the present instant keeps the first Advance from counting all the time since
    // the clock's epoch.
    lastUs_ = NowUs();
    while (!stop) ServeOnce(1);
}

void PtyServer::SetFaults(const FaultPlan& faults) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_.SetFaults(faults);
}

QByteArray PtyServer::Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

void PtyServer::ServeOnce(int timeoutMs) {
    pollfd fd{master_, POLLIN, 0};
    ::poll(&fd, 1, timeoutMs);
    const int64_t now = NowUs();
    std::lock_guard<std::mutex> lock(mutex_);
    if (realTime_)
        model_.Advance(double(now - lastUs_) / 1e6);
    // Updated in both modes, so switching behaviour never meets a stale timestamp.
    lastUs_ = now;
    if (fd.revents & POLLIN) {
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            received_.append(buffer, n);
            for (QByteArray& reply : model_.Receive(QByteArrayView(buffer, n)))
                replies_.Queue(std::move(reply), now);
        }
    }
    WriteDue(now);
}

void PtyServer::WriteDue(int64_t nowUs) {
    while (replies_.HasDue(nowUs)) {
        QByteArray& bytes = replies_.Front();
        const ssize_t n = ::write(master_, bytes.constData(), size_t(bytes.size()));
        // A partial write leaves the unsent tail at the front, and the loop stops, so later pieces
        // never overtake it.
        if (n < 0)
            return;  // the line is full; try again on the next pass
        bytes.remove(0, n);
        if (!bytes.isEmpty())
            return;
        replies_.PopFront();
    }
}

#include "hw/direct/StepThreadPlacement.h"

#include <QLoggingCategory>

#include "hw/DriveLog.h"

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#endif

namespace {

// Above every ordinary thread, below the system's own real-time work.
constexpr int kStepPriority = 10;

}  // namespace

#ifdef __linux__

void StepThreadPlacement::KeepCallerOff() {
    core_ = -1;
    callerCores_.clear();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed) != 0)
        return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            callerCores_.push_back(cpu);
    if (callerCores_.size() < 2) {
        callerCores_.clear();
        return;  // one core: nothing to share out
    }
    core_ = callerCores_.back();
    cpu_set_t others = allowed;
    CPU_CLR(core_, &others);
    if (pthread_setaffinity_np(pthread_self(), sizeof others, &others) != 0)
        callerCores_.clear();
}

void StepThreadPlacement::RestoreCaller() {
    if (callerCores_.empty())
        return;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    for (const int cpu : callerCores_) CPU_SET(cpu, &cores);
    pthread_setaffinity_np(pthread_self(), sizeof cores, &cores);
    callerCores_.clear();
}

void StepThreadPlacement::TakeOnStepThread() {
    // The thread sleeps most of each step's interval, so real-time priority
    // takes little from the rest of the machine; it wakes it on time. Taken
    // first, so that the thread runs at once on the core it moves to.
    sched_param param{};
    param.sched_priority = kStepPriority;
    const bool realTime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    if (core_ >= 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core_, &one);
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
    }
    // An ordinary thread's sleep may end up to 50 µs late by default.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    qCDebug(lcDirectDrive, "step thread on core %d, %s priority", core_,
            realTime ? "real-time" : "ordinary");
}

#else

void StepThreadPlacement::KeepCallerOff() {}
void StepThreadPlacement::RestoreCaller() {}
void StepThreadPlacement::TakeOnStepThread() {}

#endif

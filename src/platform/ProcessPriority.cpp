#include "platform/ProcessPriority.h"

#include <sys/resource.h>

#include <cerrno>

namespace {
// The nice value of the "high" class: above normal, below real-time.
constexpr int kHighPriority = -10;
}  // namespace

int RaiseProcessPriority() {
    if (setpriority(PRIO_PROCESS, 0, kHighPriority) != 0) {
        // Not permitted: carry on at the priority we have.
    }
    errno = 0;
    return getpriority(PRIO_PROCESS, 0);
}

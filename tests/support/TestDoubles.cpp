/*
 * TestPump keeps actions keyed to clock ticks and runs the due ones on each pump, while counting
 * pumps and calling an optional hook. TestProcessControl counts unloads and forwards each one to
 * its hook.
 */
#include "support/TestDoubles.h"

#include "sim/VirtualClock.h"

void TestPump::At(int64_t ticks, std::function<void()> action) {
    queue_.emplace_back(ticks, std::move(action));
    // Without a clock the action still waits in the queue until SetClock supplies one.
    if (clock_)
        clock_->AddWakeup(ticks);
}

void TestPump::ProcessEvents() {
    ++pumps;
    if (onEveryPump)
        onEveryPump();
    if (queue_.empty() || !clock_)
        return;
    const int64_t now = clock_->Peek();
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->first <= now) {
            // The action is moved out and erased before it runs, so it fires only once.
            auto action = std::move(it->second);
            it = queue_.erase(it);
            action();
        } else {
            ++it;
        }
    }
}

void TestProcessControl::UnloadAllWindows() {
    ++unloads;
    if (onUnload)
        onUnload();
}
